/*
 * Exercises the main loop's treatment of host bytes and keys, then the beep and the key wait. The
 * fixture replaces the key tables with a small one, so the results do not depend on the real key
 * assignments. Tests of a single effect feed the terminal through its helpers and read back what
 * was sent, drawn or beeped; tests of ordering queue input by hand and call main_loop_step, so
 * that they can look at the state between two passes.
 */
#include "core/control_flow.hpp"
#include "core/waits.hpp"
#include "keyboard/key_tables.hpp"
#include "platform/scan_codes.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

namespace nelmo::terminal {

using namespace core;
namespace {

namespace scan = platform::scan;

using keyboard::KeyAction;
using keyboard::KeyEntry;
using keyboard::KeyStringTable;

// A table with one string key (F1), one local command (Ctrl-F1) and every other key beeping.
constexpr KeyStringTable test_keys = [] {
    // Value-initialised entries stand for keys without a function, so only the entries filled in
    // below do anything but beep.
    KeyStringTable table{};
    table[scan::f1] = KeyEntry{KeyAction::send_string, "\033OP"};
    table[scan::ctrl_f1] = KeyEntry{KeyAction::local_command, nullptr};
    return table;
}();

struct MainLoop : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
        // The terminal was powered on when the fixture was constructed, so this replaces the table
        // chosen there. Both pointers are set so that a lookup through either finds the test
        // table, which has static storage and outlives the terminal.
        term.t.emulator.key_table = &test_keys;
        term.t.emulator.mode_key_table = &test_keys;
    }
};

TEST_F(MainLoop, EightBitBytesAreShownOrStrippedBySetting) {
    struct Case {
        const char* what;
        Byte eight_bit_display;
        std::string bytes;
        std::uint8_t code_at_0;
        int cursor_column;
    };
    // Stripping clears the top bit: 0xC1 becomes 0x41, the letter A, and 0x8D becomes 0x0D, a CR.
    // After "xy" that CR returns the cursor from column 2 to 0, while showing 0x8D as a character
    // moves it on to 3.
    const Case cases[] = {
        {"0xC1 shown as itself",      1, "\301",   0xC1, 1},
        {"0xC1 stripped to A",        0, "\301",   'A',  1},
        {"marker shown as itself",    1, "\261",   0xB1, 1},
        {"marker stripped to 1",      0, "\261",   '1',  1},
        {"0x8D shown as a character", 1, "xy\215", 'x',  3},
        {"0x8D handled as CR",        0, "xy\215", 'x',  0},
    };
    for (const auto& c : cases) {
        // A new terminal for each case, because the checks look at the first cell and the cursor
        // column, which an earlier case would have moved.
        testing::TestTerminal fresh;
        fresh.t.settings.eight_bit_display = c.eight_bit_display;
        fresh.receive(c.bytes);
        EXPECT_EQ(fresh.cell(0, 0).code, c.code_at_0) << c.what;
        EXPECT_EQ(fresh.cursor().column, c.cursor_column) << c.what;
    }
}

TEST_F(MainLoop, BackspaceSendsDelUnlessSetToSendBs) {
    term.type("\010");
    EXPECT_EQ(term.sent(), "\177");
    // Sent bytes pile up in the port, so the second check needs an empty start.
    term.clear_sent();
    term.t.settings.backspace_sends_bs = 1;
    term.type("\010");
    EXPECT_EQ(term.sent(), "\010");
}

TEST_F(MainLoop, ReturnWithNewLineSendsCrLfAndEchoesBoth) {
    term.t.settings.new_line = 1;
    term.t.settings.local_echo = 1;
    term.type("ab\r");
    EXPECT_EQ(term.sent(), "ab\r\n");
    EXPECT_EQ(term.trimmed_row(0), "ab");
    // The echoed CR returns to column 0 and the echoed LF moves down to row 1; either one alone
    // would leave the cursor elsewhere.
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{1, 0}));
}

TEST_F(MainLoop, ReturnWithoutNewLineSendsCrOnly) {
    term.type("\r");
    EXPECT_EQ(term.sent(), "\r");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 0})) << "no echo by default";
}

TEST_F(MainLoop, EchoShowsTheByteSent) {
    term.t.settings.local_echo = 1;
    term.type("\010");
    EXPECT_EQ(term.sent(), "\177");
}

TEST_F(MainLoop, StringKeysSendTheirBytesWithoutNewLineOrEcho) {
    term.t.settings.local_echo = 1;
    term.press(scan::f1);
    EXPECT_EQ(term.sent(), "\033OP");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 0}));
}

TEST_F(MainLoop, KeyboardLockRefusesTypedAndStringKeysButNotBeepEntries) {
    term.t.emulator.kbd_locked = 1;
    term.type("a");
    term.press(scan::f1);
    EXPECT_EQ(term.sent(), "");
    // One beep for the refused letter and one for the refused F1. F2 beeps by itself, locked or
    // not, and so adds exactly one more.
    EXPECT_EQ(term.platform.beeps, 2);
    term.press(scan::f2); // an entry without a function
    EXPECT_EQ(term.platform.beeps, 3);
}

TEST_F(MainLoop, KeysWithoutFunctionAndBeyondTheTableBeep) {
    for (const std::uint8_t key : {scan::f2, std::uint8_t{0x85}, std::uint8_t{0xFF}}) {
        const int before = term.platform.beeps;
        term.press(key);
        EXPECT_EQ(term.platform.beeps, before + 1) << int(key);
    }
    EXPECT_EQ(term.sent(), "");
}

TEST_F(MainLoop, SendEntryGetsNewLineAndEchoButNoLockTest) {
    term.t.emulator.kbd_locked = 1;
    term.t.settings.new_line = 1;
    // Enters below the point where typed keys are tested against the lock, so the CR goes out
    // although the keyboard is locked, and new_line still adds the LF.
    send_key_byte(term.t, '\r');
    EXPECT_EQ(term.sent(), "\r\n");
}

TEST_F(MainLoop, KeysWaitWhileOnlyControlBytesArrive) {
    term.platform.keys.type("k");
    term.platform.com1.inject("\020\020\020\020");
    // One pass for each control byte and no more: a further pass would find the ring empty and
    // handle the waiting key, as the next test shows.
    for (int i = 0; i < 4; ++i)
        main_loop_step(term.t);
    EXPECT_EQ(term.sent(), "") << "no key is looked at between control bytes";
    term.platform.com1.inject("x");
    main_loop_step(term.t);
    EXPECT_EQ(term.sent(), "k") << "a displayed character lets the keyboard in";
}

TEST_F(MainLoop, KeysAreHandledWhenTheRingRunsEmpty) {
    term.platform.keys.type("k");
    term.platform.com1.inject("\020");
    // The first pass takes the control byte and leaves the key alone, the second finds the ring
    // empty and sends the key, and the third has nothing left to do.
    main_loop_step(term.t);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(main_loop_step(term.t), Pass::worked);
    EXPECT_EQ(term.sent(), "k");
    EXPECT_EQ(main_loop_step(term.t), Pass::idle);
}

TEST_F(MainLoop, TerminationRequestTakesTheExitPath) {
    term.platform.terminate = true;
    EXPECT_THROW(main_loop_step(term.t), ProgramEnd);
}

TEST(Beep, SoundsOnceForItsLengthAndKeepsTheLineServed) {
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    // Falls due while the tone is still sounding, so the byte is picked up only if the beep serves
    // the line as it waits.
    term.platform.com1.schedule(start + std::chrono::milliseconds(50), 'z');
    beep(term.t);
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(term.platform.time.now() - start, beep_length);
    // No main loop pass has run, so the byte is still in the ring and can be counted.
    EXPECT_EQ(term.t.ring.ring_count, 1) << "a byte arriving during the tone reaches the ring";
}

TEST(WaitKey, ServesTheLineWhileWaiting) {
    testing::TestTerminal term;
    const auto start = term.platform.time.now();
    term.platform.com1.schedule(start + std::chrono::seconds(1), 'z');
    term.platform.keys.type("q");
    EXPECT_EQ(wait_key(term.t).code, 'q');
    // With no key left, this wait lets virtual time run on past the scheduled byte, which reaches
    // the ring, and then throws because nothing more is to come.
    EXPECT_THROW(wait_key(term.t), platform::VirtualStarved) << "no key will ever come";
    EXPECT_EQ(term.t.ring.ring_count, 1);
}

} // namespace
} // namespace nelmo::terminal
