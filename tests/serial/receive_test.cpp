/*
 * Checks how long receive_byte waits for a byte on the serial line and what it returns. Each test
 * builds its own terminal, injects or schedules a byte on com1, calls the function, and then
 * compares the result and, in the table cases, the movement of the platform clock. That clock
 * belongs to the test platform, so waits are compared exactly, without a tolerance. An empty
 * optional means that the time ran out first.
 */
#include "serial/receive.hpp"
#include "tests/support/test_terminal.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace nelmo::serial {
namespace {

using namespace std::chrono_literals;

struct WaitCase {
    const char* what;
    platform::Duration arrives_after; // negative: already in the ring
    platform::Duration within;
    std::optional<std::uint8_t> got;
    platform::Duration clock_after;
};

class ReceiveByte : public ::testing::TestWithParam<WaitCase> {};

// The wait ends when the byte arrives or when its time is up, never later, and moves the
// clock only as far as that.
TEST_P(ReceiveByte, WaitsOnThePlatformClockUntilTheByteOrTheTimeOut) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    if (c.arrives_after < 0ms) {
        term.platform.com1.inject("x");
    } else {
        // schedule takes a point on the clock, not a delay, so the start time has to be added.
        term.platform.com1.schedule(start + c.arrives_after, 'x');
    }
    EXPECT_EQ(receive_byte(term.t, c.within), c.got) << c.what;
    EXPECT_EQ(term.platform.time.now() - start, c.clock_after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveByte,
                         ::testing::ValuesIn(std::vector<WaitCase>{
                             {"waiting byte taken at once",     -1ms,  500ms, 'x',          0ms  },
                             {"byte in time",                   300ms, 500ms, 'x',          300ms},
                             {"byte at the deadline",           500ms, 500ms, 'x',          500ms},
                             {"byte too late",                  700ms, 500ms, std::nullopt, 500ms},
                             {"one unit of XMODEM",             999ms, 1s,    'x',          999ms},
                             {"nothing within a zero duration", 1ms,   0ms,   std::nullopt, 0ms  },
}),
                         testing::CaseName{});

TEST(ReceiveByte, ByteTooLateStaysForTheNextReader) {
    testing::TestTerminal term;
    term.platform.com1.schedule(term.platform.time.now() + 700ms, 'y');
    EXPECT_EQ(receive_byte(term.t, 500ms), std::nullopt);
    // The first wait ends at 500 ms, so the byte due at 700 ms arrives 200 ms into this one.
    EXPECT_EQ(receive_byte(term.t, 500ms), std::optional<std::uint8_t>('y'));
}

} // namespace
} // namespace nelmo::serial
