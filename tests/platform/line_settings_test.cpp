/*
 * Covers two steps on a serial line: unpacking the parameter byte into speed and framing, and
 * turning the raw bytes of a terminal in marking mode into received-data and line-status events.
 * In that stream 0xFF 0x00 x marks a bad byte x, and the driver's error counts tell the cause. The
 * decoder keeps an unfinished mark and an unreported overrun from one call to the next, so each
 * test of it starts with a new one and the order of calls matters.
 */
#include "platform/posix/lines/line_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

struct ParameterCase {
    std::uint8_t parameters;
    LineSettings settings;
};

class LineParameters : public testing::TestWithParam<ParameterCase> {};

TEST_P(LineParameters, Decode) {
    EXPECT_EQ(decode_line_parameters(GetParam().parameters), GetParam().settings);
}

// Bits 7-5 index the speed from 110 to 9600, bits 4-3 are the parity, bit 2 adds a stop bit and
// bits 1-0 are the data bits less 5. 0xCA is 110 01 0 10: 4800, odd, one stop bit, 7 data bits.
INSTANTIATE_TEST_SUITE_P(Bytes, LineParameters,
                         testing::Values(
                             ParameterCase{
                                 0x42, {300, 7, Parity::none, 1}
},
                             ParameterCase{0x46, {300, 7, Parity::none, 2}},
                             ParameterCase{0x03, {110, 8, Parity::none, 1}},
                             ParameterCase{0x23, {150, 8, Parity::none, 1}},
                             ParameterCase{0xE3, {9600, 8, Parity::none, 1}},
                             ParameterCase{0xCA, {4800, 7, Parity::odd, 1}},
                             ParameterCase{0xBB, {2400, 8, Parity::even, 1}},
                             ParameterCase{0x9E, {1200, 7, Parity::even, 2}},
                             ParameterCase{0x72, {600, 7, Parity::none, 1}}, // x0 in bits 4-3: none
                             ParameterCase{0xE0, {9600, 5, Parity::none, 1}}));

using Cause = SerialEvent::Cause;

struct Decoded {
    Cause cause;
    std::uint8_t data;
    std::uint8_t status;
    friend bool operator==(const Decoded&, const Decoded&) = default;
};

std::vector<Decoded> decode(MarkedInputDecoder& decoder, std::string_view raw,
                            ErrorCounts errors = {}) {
    std::array<SerialEvent, 64> events{};
    const auto count = decoder.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), errors, events);
    std::vector<Decoded> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back({events[i].cause, events[i].data, events[i].line_status});
    }
    return out;
}

TEST(MarkedInput, PlainBytesAreReceivedData) {
    MarkedInputDecoder d;
    EXPECT_EQ(decode(d, "ab"),
              (std::vector<Decoded>{
                  {Cause::received_data, 'a', 0},
                  {Cause::received_data, 'b', 0}
    }));
}

TEST(MarkedInput, DoubledMarkIsOneFF) {
    MarkedInputDecoder d;
    // The driver doubles a real 0xFF, as a single one starts a mark.
    EXPECT_EQ(decode(d, std::string("\377\377", 2)), (std::vector<Decoded>{
                                                         {Cause::received_data, 0xFF, 0}
    }));
}

TEST(MarkedInput, MarkedByteIsALineStatusWithTheDriversCause) {
    MarkedInputDecoder d;
    // The explicit length keeps the NUL bytes, at which a string made from the bare literal would
    // end. One framing and one parity error are counted: the first mark takes the framing error,
    // the second the parity error.
    EXPECT_EQ(decode(d, std::string("\377\0A\377\0B", 6),
                     ErrorCounts{
                         1, 1, 0, 0
    }),
              (std::vector<Decoded>{{Cause::line_status, 'A', status_framing},
                                    {Cause::line_status, 'B', status_parity}}));
}

TEST(MarkedInput, MarkedNulIsABreak) {
    MarkedInputDecoder d;
    EXPECT_EQ(decode(d, std::string("\377\0\0", 3),
                     ErrorCounts{
                         0, 0, 1, 0
    }),
              (std::vector<Decoded>{{Cause::line_status, 0, status_break}}));
}

TEST(MarkedInput, WithoutCountsAMarkedByteIsAParityError) {
    MarkedInputDecoder d;
    EXPECT_EQ(decode(d, std::string("\377\0x", 3)), (std::vector<Decoded>{
                                                        {Cause::line_status, 'x', status_parity}
    }));
}

TEST(MarkedInput, AnOverrunMarksTheNextByte) {
    MarkedInputDecoder d;
    // The count comes with no byte to carry it, so it is kept and turns the unmarked a of the next
    // call into a line status; b is plain again.
    EXPECT_EQ(decode(d, "", ErrorCounts{0, 0, 0, 1}), std::vector<Decoded>{});
    EXPECT_EQ(decode(d, "ab"),
              (std::vector<Decoded>{
                  {Cause::line_status,   'a', status_overrun},
                  {Cause::received_data, 'b', 0             }
    }));
}

TEST(MarkedInput, AMarkCutAtTheChunkEndIsKept) {
    MarkedInputDecoder d;
    // A last 0xFF may be half of a doubled one or the start of a mark, so it is held. The 0x00
    // settles that, and Q, two calls later, completes the mark.
    EXPECT_EQ(decode(d, "a\377"), (std::vector<Decoded>{
                                      {Cause::received_data, 'a', 0}
    }));
    EXPECT_EQ(decode(d, std::string("\0", 1)), std::vector<Decoded>{});
    EXPECT_EQ(decode(d, "Q"), (std::vector<Decoded>{
                                  {Cause::line_status, 'Q', status_parity}
    }));
}

} // namespace
} // namespace nelmo::platform::posix
