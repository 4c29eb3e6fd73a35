/*
 * Drives bytes towards the host on a simulated terminal and checks what reaches the line, how
 * often the program beeps and how much simulated time passes. The tests go from the filter in
 * send_to_host, through transmit_byte on a working and on a stuck transmitter, to the break signal
 * and the handling of XOFF and EOT received from the host. A terminal is built afresh for each
 * test or loop pass, so settings, flow state and beep counts do not carry over. A stuck line, a
 * signal or a scheduled quit key is set up before the call that has to meet it.
 */
#include "core/control_flow.hpp"
#include "serial/flow_control.hpp"
#include "serial/serial_port.hpp"
#include "terminal/local_commands.hpp"
#include "tests/support/test_terminal.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

namespace nelmo::serial {
namespace {

struct FilterCase {
    const char* what;
    Byte auto_xon_xoff;
    Byte xoff_received;
    Byte byte;
    bool sent;
    int beeps;
};

class SendToHost : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SendToHost, AppliesTheFlowControlFilter) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = c.auto_xon_xoff;
    // Sets the held state directly, so the filter is tested without the receiving side.
    term.t.flow.xoff_received = c.xoff_received;
    const int beeps_before = term.platform.beeps;
    send_to_host(term.t, c.byte);
    // A refused byte must leave nothing on the line; a passed one must arrive exactly once and
    // unchanged.
    EXPECT_EQ(term.sent(), c.sent ? std::string(1, static_cast<char>(c.byte)) : "") << c.what;
    EXPECT_EQ(term.platform.beeps - beeps_before, c.beeps) << c.what;
}

// The two kinds of refusal differ: XON or XOFF refused because auto_xon_xoff is 0 is silent, while
// a letter held back by xoff_received beeps once. XON has to pass even in the held state.
const FilterCase send_to_host_cases[] = {
    {"letter",                           1, 0, 'a',  true,  0},
    {"XON with auto XON/XOFF",           1, 0, 0x11, true,  0},
    {"XOFF with auto XON/XOFF",          1, 0, 0x13, true,  0},
    {"XON without it dropped silently",  0, 0, 0x11, false, 0},
    {"XOFF without it dropped silently", 0, 0, 0x13, false, 0},
    {"letter held by host XOFF beeps",   1, 1, 'a',  false, 1},
    {"XON passes a host XOFF",           1, 1, 0x11, true,  0},
    {"letter without auto XON/XOFF",     0, 0, 'a',  true,  0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SendToHost, ::testing::ValuesIn(send_to_host_cases),
                         nelmo::testing::CaseName{});

TEST(TransmitByte, AStuckTransmitterStillGetsEveryByteOutWithABeepAndReinitialisation) {
    testing::TestTerminal term;
    auto& line = term.platform.com1;
    // Counting from here leaves out whatever initialisations the set-up of the terminal made.
    const auto inits_before = line.initialisations.size();
    line.stuck = true;
    const int beeps_before = term.platform.beeps;
    for (const char c : std::string("abc"))
        transmit_byte(term.t, static_cast<Byte>(c));
    EXPECT_EQ(term.sent(), "abc");
    // The first byte finds the transmitter ready; each later one waits, beeps and re-initialises.
    EXPECT_EQ(term.platform.beeps - beeps_before, 2);
    EXPECT_EQ(line.initialisations.size() - inits_before, 2u);
}

// A host that takes nothing: the transmitter's wait goes on as often as it takes, but the quit
// key or a signal ends the program at once, however long the wait has lasted.
struct StuckCase {
    const char* what;
    platform::Duration quit_key_after; // into the wait; zero: a signal came before it
};

const StuckCase stuck_cases[] = {
    {"quit key in the first wait", std::chrono::milliseconds(1300)},
    {"quit key two bytes later",   std::chrono::milliseconds(5300)},
    {"signal",                     platform::Duration::zero()     },
};

class StuckTransmitter : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckTransmitter, EndsTheProgramWithinAFifthOfASecond) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.com1.stuck = true;
    // This byte finds the transmitter ready and occupies it, so the wait under test begins with
    // the next byte.
    transmit_byte(term.t, 'a');
    // The simulated moment at which the program is told to stop. With a quit key after 1300 ms,
    // the exception has to come before 1500 ms have passed from here; for the signal this is
    // simply the present time.
    const auto asked = term.platform.time.now() + c.quit_key_after;
    if (c.quit_key_after == platform::Duration::zero()) {
        term.platform.terminate = true;
    } else {
        term.platform.keys.schedule(asked, core::quit_key);
    }
    // Seven bytes give the key at 5300 ms a later wait to fall into, not just the first. The
    // lambda lets the exception come from whichever byte is waiting.
    const auto type_ahead = [&] {
        for (const char b : std::string("bcdefgh"))
            transmit_byte(term.t, static_cast<Byte>(b));
    };
    EXPECT_THROW(type_ahead(), core::ProgramEnd);
    EXPECT_LT(term.platform.time.now() - asked, std::chrono::milliseconds(200));
    EXPECT_EQ(term.platform.exit_text, "NELMO Terminated...\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, StuckTransmitter, ::testing::ValuesIn(stuck_cases),
                         nelmo::testing::CaseName{});

TEST(TransmitByte, KeysBeyondTheBoundAreDroppedOnlyWhileTheHostTakesNothing) {
    testing::TestTerminal term;
    auto& line = term.platform.com1;
    const auto& keys = term.platform.keys;
    line.stuck = true;
    transmit_byte(term.t, 'a');
    EXPECT_FALSE(keys.dropping_when_full) << "the first byte has not waited yet";
    transmit_byte(term.t, 'b');
    EXPECT_TRUE(keys.dropping_when_full) << "a time-out passed with nothing taken";
    transmit_byte(term.t, 'c');
    EXPECT_TRUE(keys.dropping_when_full);
    line.stuck = false;
    transmit_byte(term.t, 'd');
    // The interrupts are delivered by hand before the flag is read, because it is the host taking
    // a byte that ends the dropping of keys.
    deliver_serial_interrupts(term.t);
    EXPECT_FALSE(keys.dropping_when_full) << "the host took a byte";
    EXPECT_EQ(term.sent(), "abcd");
}

TEST(TransmitByte, AHealthyTransmitterNeitherBeepsNorWaits) {
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    for (int i = 0; i < 100; ++i)
        transmit_byte(term.t, 'x');
    EXPECT_EQ(term.platform.beeps, 0);
    // Simulated time must not move at all over the hundred bytes, so even a short wait would fail
    // here.
    EXPECT_EQ(term.platform.time.now(), start);
}

TEST(Break, SendsEotFirstOnlyWithEotBreakAndLastsThreeQuartersOfASecond) {
    for (const Byte eot_break : {Byte{0}, Byte{1}}) {
        testing::TestTerminal term;
        term.t.settings.eot_break = eot_break;
        send_break(term.t);
        EXPECT_EQ(term.sent(), eot_break ? "\004" : "");
        EXPECT_EQ(term.platform.beeps, 2);
        const auto& breaks = term.platform.com1.breaks;
        // Stops the test on a wrong count, since both entries are indexed next: break on, then
        // break off 750 ms later.
        ASSERT_EQ(breaks.size(), 2u);
        EXPECT_TRUE(breaks[0].on);
        EXPECT_FALSE(breaks[1].on);
        EXPECT_EQ(breaks[1].at - breaks[0].at, std::chrono::milliseconds(750));
    }
}

TEST(HostFlowControl, XoffHoldsTypedKeysAndAltXReleasesThem) {
    testing::TestTerminal term;
    term.receive("\023");
    EXPECT_EQ(term.t.flow.xoff_received, 1);
    term.type("a");
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
    // Calls the release directly with the XON byte instead of typing Alt-X. The "a" was dropped,
    // not queued, so "b" alone goes out afterwards.
    on_host_xon(term.t, 0x11);
    term.type("b");
    EXPECT_EQ(term.sent(), "b");
}

TEST(HostFlowControl, IgnoredWithoutAutomaticXonXoff) {
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = 0;
    term.receive("\023");
    EXPECT_EQ(term.t.flow.xoff_received, 0);
    // An octal escape takes at most three digits, so this is Ctrl-S followed by the letter a.
    term.type("\023a");
    EXPECT_EQ(term.sent(), "a") << "typed Ctrl-S is not sent either";
}

TEST(HostEot, AnsweredWithEotAndBreakOnlyWithEotBreak) {
    testing::TestTerminal off;
    off.receive("\004");
    EXPECT_EQ(off.sent(), "");
    EXPECT_TRUE(off.platform.com1.breaks.empty());

    testing::TestTerminal on;
    on.t.settings.eot_break = 1;
    on.receive("\004");
    EXPECT_EQ(on.sent(), "\004");
    // One entry for break on and one for break off.
    EXPECT_EQ(on.platform.com1.breaks.size(), 2u);
}

} // namespace
} // namespace nelmo::serial
