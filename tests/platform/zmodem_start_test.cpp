// The host's ZMODEM start found in what it sends: where the header begins and which start it
// is, wherever the reads cut it, and nothing for text that only looks like one.
#include "platform/posix/lines/zmodem_start.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nelmo::platform::posix {
namespace {

// Two pads, ZDLE (octal 030), 'B' for a hex header, then 14 hex digits: two for the frame type,
// eight for its data and four for the CRC. The line end and XON after them are not needed to
// recognise the header.
const std::string sz_header = "**\030B00000000000000\r\x8a\x11";
// Type 01 with the data 00000023, which gives the CRC be50. The cases below alter single
// characters of this header.
const std::string rz_header = "**\030B0100000023be50\r\x8a\x11";

// The detector carries a partly read header from one call to the next, so one detector given two
// pieces sees them as a continuous stream.
std::optional<ZmodemHeader> scan(ZmodemStartDetector& detector, const std::string& text) {
    return detector.scan(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct StartCase {
    const char* what;
    std::string bytes;
    // Empty when the bytes must not be taken for a start.
    std::optional<ZmodemStart> start;
    // Offset of the header's first pad within the read, so whatever the host sent before it can be
    // told apart.
    std::size_t begins = 0;
};

class ZmodemStartFound : public ::testing::TestWithParam<StartCase> {};

TEST_P(ZmodemStartFound, InOneRead) {
    ZmodemStartDetector detector;
    const auto header = scan(detector, GetParam().bytes);
    ASSERT_EQ(header.has_value(), GetParam().start.has_value());
    // Without a header the check above has already settled the case, and there is nothing to read
    // below.
    if (!header) return;
    EXPECT_EQ(start_of(header->type), GetParam().start);
    EXPECT_EQ(header->begins, GetParam().begins);
}

// The directions are seen from the terminal: a host running sz wants to send, so the terminal
// receives, and rz is the reverse. In the false start case the broken header takes six bytes, so
// the real one begins at 6.
const StartCase start_cases[] = {
    {"sz's ZRQINIT after its rz command", "rz\r" + sz_header,    ZmodemStart::receive,               3},
    {"rz's ZRINIT",                                   rz_header,                                            ZmodemStart::send,                                   0},
    {"one pad is enough",                                  "x" + rz_header.substr(1),                                                       ZmodemStart::send,                                     1},
    {"text with stars before",                  "*** " + sz_header,ZmodemStart::receive,4},
    {"upper-case digits","**\030B0100000023BE50",                  ZmodemStart::send,                                                                      0},
    {"a wrong CRC",                 "**\030B0100000023be51",                std::nullopt               },
    {"another frame type (ZFIN)",                                   "**\030B0800000000022d",                                            std::nullopt                                      },
    {"no pad before ZDLE",                                   "\030B00000000000000",                              std::nullopt},
    {"a binary header",                                   "*\030A\001\000\000\000\000ab",                                     std::nullopt},
    {"cut short",                                   "**\030B0000000000000",                                        std::nullopt                  },
    {"a letter among the digits",                                   "**\030B000000g0000000",                                              std::nullopt                                              },
    {"a false start then the real one",                                   "**\030Bxx" + rz_header,                              ZmodemStart::send,6},
    {"plain text",                                   "login: root\r\n*ok*\r\n",                        std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ZmodemStartFound, ::testing::ValuesIn(start_cases),
                         nelmo::testing::CaseName{});

TEST(ZmodemStart, IsFoundWhereverTwoReadsCutIt) {
    const std::string text = "$ " + rz_header;
    // Both ends are included, so the header is also tried with an empty first read and with an
    // empty second one.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ZmodemStartDetector detector;
        const auto first = scan(detector, text.substr(0, cut));
        // The second piece is scanned only if the first did not already complete the header.
        const auto second = first ? std::nullopt : scan(detector, text.substr(cut));
        const auto& header = first ? first : second;
        ASSERT_TRUE(header) << "cut at " << cut;
        EXPECT_EQ(start_of(header->type), ZmodemStart::send);
        // The header stands at offset 2 of the whole text. With a cut at 1 it begins at 2 - 1 = 1
        // in the second read; with a cut at 10 its pads went by in the first read, and 0 is
        // reported.
        const std::size_t begins = first ? 2 : cut <= 2 ? 2 - cut : 0;
        EXPECT_EQ(header->begins, begins) << "cut at " << cut;
    }
}

TEST(ZmodemStart, EndsAfterItsLastDigitAndIsFoundAgainInTheNextHeader) {
    ZmodemStartDetector detector;
    const auto header = scan(detector, rz_header + rz_header);
    ASSERT_TRUE(header);
    // Two pads, ZDLE, 'B' and 14 digits make 18, the offset just past the last digit.
    EXPECT_EQ(header->ends, 18u);
    // Scanning goes on from that offset with the same detector and no reset, first over the tail
    // of the first header.
    EXPECT_TRUE(scan(detector, rz_header.substr(18) + rz_header));
}

TEST(ZmodemStart, FindsTheTypesItIsGiven) {
    // The argument is a bit mask in which the bit number is the frame type, so here ZRINIT is
    // passed over and ZFIN, which the default detector ignores, is reported.
    ZmodemStartDetector detector(1u << zfin);
    EXPECT_FALSE(scan(detector, rz_header));
    const auto header = scan(detector, "OO**\030B0800000000022d\r\x8a");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, zfin);
    EXPECT_EQ(header->begins, 2u);
}

TEST(ZmodemStart, AResetForgetsAHeaderBegun) {
    ZmodemStartDetector detector;
    // Eight bytes end after the fourth digit, in the middle of the header. Without the reset the
    // rest would complete it, as in the test with two reads.
    EXPECT_FALSE(scan(detector, sz_header.substr(0, 8)));
    detector.reset();
    EXPECT_FALSE(scan(detector, sz_header.substr(8)));
}

} // namespace
} // namespace nelmo::platform::posix
