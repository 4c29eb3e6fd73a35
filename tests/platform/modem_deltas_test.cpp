/*
 * Feeds successive readings of the modem lines to one ModemDeltas and checks the last result,
 * where the high four bits are the lines now and the low four what changed since the reading
 * before.
 */
#include "platform/posix/lines/posix_line.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nelmo::platform::posix {
namespace {

struct DeltaCase {
    const char* what;
    std::vector<std::uint8_t> lines; // successive readings
    std::uint8_t last_status;        // what the last reading gives
};

class ModemChangeBits : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(ModemChangeBits, AgainstTheLastReading) {
    ModemDeltas deltas;
    std::uint8_t status = 0;
    for (const auto lines : GetParam().lines)
        status = deltas.with_deltas(lines);
    EXPECT_EQ(status, GetParam().last_status);
}

// A first reading is compared with all lines low: 0xB0 rises from 0x00 and gives 0x0B. A low bit
// is its line's bit shifted right by four, so carrier, 0x80, dropping gives 0x08. Ring, 0x40, sets
// 0x04 when it falls and nothing when it rises.
const DeltaCase delta_cases[] = {
    {"first reading of a connected line",  {0xB0},             0xBB},
    {"no change gives no change bits",     {0xB0, 0xB0},       0xB0},
    {"carrier drops",                      {0xB0, 0x30},       0x38},
    {"DSR and CTS rise",                   {0x80, 0xB0},       0xB3},
    {"ring starts: no trailing edge",      {0x00, 0x40},       0x40},
    {"ring ends: the trailing edge",       {0x40, 0x00},       0x04},
    {"change bits are not kept a reading", {0xB0, 0x30, 0x30}, 0x30},
};

INSTANTIATE_TEST_SUITE_P(Readings, ModemChangeBits, ::testing::ValuesIn(delta_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::platform::posix
