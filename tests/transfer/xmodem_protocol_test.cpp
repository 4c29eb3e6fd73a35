/*
 * Tests the building blocks of the XMODEM code one at a time: the block counter on screen, the
 * timed byte wait, the raw byte send, the key check, the cancel sequence and the quiet spell. Each
 * test builds a fresh terminal, schedules line bytes or keys, calls one function and checks what
 * was sent, shown or how far the virtual clock moved. Durations can be compared exactly because
 * that clock is not real time.
 */
#include "core/control_flow.hpp"
#include "transfer/xmodem_block.hpp"
#include "transfer/xmodem_protocol.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using namespace std::chrono_literals;

platform::Duration elapsed(testing::TestTerminal& term, platform::TimePoint since) {
    return term.platform.time.now() - since;
}

struct CountCase {
    const char* what;
    std::uint16_t block_count;
    const char* shown;
};

class ShowBlockCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ShowBlockCount, SignedSixCharactersRightAlignedThenTwoBlanks) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.xmodem.block_count = c.block_count;
    show_block_count(term.t);
    // The count fills six columns and the two blanks end at column 7, which leaves the cursor at
    // 8. The ninth character compared shows that nothing was written beyond them.
    EXPECT_EQ(term.row(0).substr(0, 9), std::string(c.shown) + " ");
    EXPECT_EQ(term.cursor().column, 8);
}

// The 16-bit count is shown as a signed number, so 32768 appears as -32768 and 65535 as -1.
INSTANTIATE_TEST_SUITE_P(Cases, ShowBlockCount,
                         ::testing::ValuesIn(std::vector<CountCase>{
                             {"first block",         1,     "     1  "},
                             {"after the wrap",      256,   "   256  "},
                             {"largest positive",    32767, " 32767  "},
                             {"32768th is negative", 32768, "-32768  "},
                             {"last before zero",    65535, "    -1  "},
                             {"zero",                0,     "     0  "},
}),
                         testing::CaseName{});

TEST(XmodemWaitByte, TimesOutAfterItsUnitsOnTheClockAndAddsEachByteToBothChecks) {
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    EXPECT_EQ(xmodem_wait_byte(term.t, 2), std::nullopt);
    // One unit is one second.
    EXPECT_EQ(elapsed(term, start), 2s);

    // Both bytes fall inside the first unit, and the second wait must pick up B without losing it.
    term.platform.com1.schedule(term.platform.time.now() + 900ms, 'A');
    term.platform.com1.schedule(term.platform.time.now() + 950ms, 'B');
    EXPECT_EQ(xmodem_wait_byte(term.t, 1), 'A');
    EXPECT_EQ(xmodem_wait_byte(term.t, 1), 'B');
    // The sum is 65 + 66 = 131. Both checks start from zero here, so the time-out above must have
    // added nothing to them.
    EXPECT_EQ(term.t.xmodem.block_sum, 'A' + 'B');
    EXPECT_EQ(term.t.xmodem.crc_register, crc_push(crc_push(0, 'A'), 'B'));
}

TEST(XmodemSendByte, SendsFlowControlBytesAndIgnoresAHostXoff) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    // The terminal is put in the state an XOFF from the host leaves; the three bytes must go out
    // all the same, 0x11 and 0x13 among them.
    term.t.flow.xoff_received = 1;
    for (const std::uint8_t byte : {0x11, 0x13, 0x41})
        xmodem_send_byte(term.t, byte);
    EXPECT_EQ(term.sent(), "\021\023A");
    EXPECT_EQ(term.platform.beeps, 0);
}

struct KeyCase {
    const char* what;
    platform::Key key;
    KeyCheck result;
    const char* sent;
};

class XmodemKeyCheck : public ::testing::TestWithParam<KeyCase> {};

TEST_P(XmodemKeyCheck, OnlyCtrlXActs) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.keys.keys.push_back(c.key);
    EXPECT_EQ(xmodem_key_check(term.t), c.result);
    EXPECT_EQ(term.sent(), c.sent);
    // An ignored key is still taken from the queue. For the extended key, neither half may remain
    // to be read as a key of its own.
    EXPECT_TRUE(term.platform.keys.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemKeyCheck,
                         ::testing::ValuesIn(std::vector<KeyCase>{
                             {"Ctrl-X cancels",        {0x18, 0},    KeyCheck::cancel, "\030"},
                             {"a letter is ignored",   {'x', 0},     KeyCheck::go_on,  ""    },
                             {"Escape is ignored",     {0x1B, 0},    KeyCheck::go_on,  ""    },
                             {"an extended key whole", {0x00, 0x2D}, KeyCheck::go_on,  ""    },
}),
                         testing::CaseName{});

TEST(XmodemKeyCheck, NoKeyGoesOnAndCtrlCEndsTheProgram) {
    testing::TestTerminal term;
    EXPECT_EQ(xmodem_key_check(term.t), KeyCheck::go_on);
    term.platform.keys.type("\003");
    // Ctrl-C leaves by an exception rather than a KeyCheck value, so callers have to release what
    // they hold while it unwinds.
    EXPECT_THROW(xmodem_key_check(term.t), core::ProgramEnd);
    EXPECT_NE(term.platform.exit_text.find("NELMO Terminated..."), std::string::npos);
}

TEST(XmodemCancel, WaitsForQuietSendsCanWaitsAgainAndEndsWithCr) {
    testing::TestTerminal term;
    auto& line = term.platform.com1;
    const auto start = term.platform.time.now();
    // The host goes on for 3 s, then falls silent; the first spell ends 5 s after its last byte.
    for (int i = 0; i < 30; ++i)
        line.schedule(start + i * 100ms, 'x');
    xmodem_cancel(term.t);
    EXPECT_EQ(term.sent(), "\030\r");
    EXPECT_EQ(term.trimmed_row(1), "XMODEM Cancelled");
    // The last of the 30 bytes comes at 29 x 100 ms = 2.9 s. Five quiet seconds follow before the
    // CAN and five more before the CR, 12.9 s in all.
    EXPECT_EQ(elapsed(term, start), 2900ms + 5s + 5s);
}

TEST(QuietSpell, EndsAtItsBoundWhenTheHostNeverStops) {
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    // The bytes run on to 99.99 s. The limit must stay below that, or the spell would end through
    // silence and the test would not show the bound.
    for (int i = 0; i < 10000; ++i)
        term.platform.com1.schedule(start + i * 10ms, 'x');
    wait_for_quiet(term.t, error_quiet_spell);
    EXPECT_GE(elapsed(term, start), quiet_spell_limit);
    // The margin is two byte intervals, as the spell may notice its limit a little late.
    EXPECT_LT(elapsed(term, start), quiet_spell_limit + 20ms);
}

} // namespace
} // namespace nelmo::transfer
