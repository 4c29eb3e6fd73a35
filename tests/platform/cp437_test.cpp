/*
 * Checks that the table from PC character codes to Unicode has no duplicates among codes 1 to 255,
 * and that its UTF-8 form agrees with it.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace nelmo::platform {
namespace {

char32_t decode_utf8(std::string_view bytes) {
    // The mask undoes the sign extension of a char above 0x7F where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(bytes[i] & 0xFF); };
    switch (bytes.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    // For example E2 98 BA gives 0x2000 | 0x600 | 0x3A, which is U+263A.
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    // No code point is this large, so an empty or four-byte string fails the comparison.
    default: return 0xFFFFFFFF;
    }
}

TEST(Cp437, EveryCodeHasItsOwnGlyphExceptTheEmptyCell) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        EXPECT_TRUE(seen.insert(cp437_to_unicode(static_cast<std::uint8_t>(code))).second)
            << "code " << code;
    }
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

TEST(Cp437, Utf8BytesDecodeToTheTable) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(decode_utf8(cp437_utf8(c)), cp437_to_unicode(c)) << "code " << code;
    }
}

TEST(Cp437, GlyphsOfThePc) {
    struct Case {
        std::uint8_t code;
        std::string_view utf8;
    };
    const Case cases[] = {
        {0x01, "☺"},
        {0x04, "♦"},
        {0x14, "¶" },
        {0x1A, "→"},
        {0x41, "A"  },
        {0x7F, "⌂"},
        {0x9C, "£" },
        {0xB3, "│"},
        {0xC4, "─"},
        {0xDB, "█"},
        {0xE0, "α" },
        {0xFA, "·" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp437_utf8(c.code), c.utf8) << int{c.code};
}

} // namespace
} // namespace nelmo::platform
