/*
 * Turns characters into UTF-8 by two routes: a table of all 256 code page glyphs, encoded at
 * compile time and handed out as views, and an appender that also takes characters beyond U+FFFF.
 */
#include "platform/cp437.hpp"

#include <cstddef>
#include <string_view>

namespace nelmo::platform {

namespace {

struct Utf8Glyph {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

// Three bytes are enough because no entry of cp437_unicode reaches U+10000; U+2302, for example,
// becomes E2 8C 82.
constexpr Utf8Glyph encode_utf8(char32_t c) {
    Utf8Glyph g;
    if (c < 0x80) {
        g.bytes[0] = static_cast<char>(c);
        g.length = 1;
    } else if (c < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        g.length = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        g.length = 3;
    }
    return g;
}

constexpr std::array<Utf8Glyph, 256> cp437_glyphs = [] {
    std::array<Utf8Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        glyphs[code] = encode_utf8(cp437_unicode[code]);
    }
    return glyphs;
}();

// Spot checks that stop the build if the header's glyph rows are shifted or misread.
static_assert(cp437_unicode[0xE0] == U'\u03B1' && cp437_unicode[0x9C] == U'\u00A3');
static_assert(cp437_unicode[0x00] == U' ' && cp437_unicode[0x7F] == U'\u2302');

} // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Only characters from U+10000 up get here: U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The view points into the static table, so it stays valid; go by its length, since no terminator
// follows a three-byte glyph.
std::string_view cp437_utf8(std::uint8_t code) {
    const auto& glyph = cp437_glyphs[code];
    return std::string_view(glyph.bytes.data(), glyph.length);
}

} // namespace nelmo::platform
