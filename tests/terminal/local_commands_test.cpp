/*
 * Checks the local command keys by pressing scan codes on a powered-on terminal and looking at
 * what was sent, beeped, drawn or changed in its state. A sweep over the command table fixes which
 * keys have a command; parameterised cases cover keys that send a byte and keys whose work other
 * parts do, and single tests cover toggles, editing, dialogs and leaving the program. Each case
 * builds its own terminal, so no state passes from one to the next. The press helper runs the loop
 * until idle, so a key that opens a dialog is queued together with the key that answers it.
 */
#include "core/control_flow.hpp"
#include "platform/scan_codes.hpp"
#include "serial/serial_port.hpp"
#include "terminal/local_commands.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace nelmo::terminal {

using namespace keyboard;
namespace {

using namespace platform::scan;

// Table and set must agree in both directions: a command missing from the table fails, and so does
// an entry added to the table but not to this set.
TEST(LocalCommandTable, EveryKeyWithoutACommandBeeps) {
    // alt_5 is listed although pressing it has no visible effect: its entry counts as assigned,
    // which is why it stays silent where a key without a command beeps.
    const std::set<int> commands = {
        ctrl_2,   shift_tab, alt_e,   alt_r,   alt_t,   alt_o,   alt_p,   alt_s,   alt_d,
        alt_g,    alt_x,     alt_b,   alt_n,   alt_m,   up,      left,    right,   down,
        ctrl_f1,  ctrl_f2,   ctrl_f3, ctrl_f4, ctrl_f5, ctrl_f6, ctrl_f7, ctrl_f8, ctrl_f9,
        ctrl_f10, alt_1,     alt_2,   alt_3,   alt_4,   alt_5,   alt_8,   alt_9,   alt_0};
    for (int scan = 0; scan < key_table_size; ++scan) {
        EXPECT_EQ(is_unassigned(local_command_table[static_cast<std::size_t>(scan)]),
                  !commands.contains(scan))
            << "scan 0x" << std::hex << scan;
    }
    testing::TestTerminal term;
    // Called directly, so the two beeps come from the command lookup itself and not from the main
    // loop's own handling of unknown keys.
    run_local_command(term.t, 0x01);
    run_local_command(term.t, 0x90);
    EXPECT_EQ(term.platform.beeps, 2);
    EXPECT_EQ(term.sent(), "");
}

struct SendCase {
    const char* what;
    std::uint8_t scan;
    // new_line and local_echo go into the settings and kbd_locked into the emulator state before
    // the key is pressed.
    core::Byte new_line;
    core::Byte local_echo;
    core::Byte kbd_locked;
    std::string sent;
};

// NUL is given through the counted std::string constructor, because a string made from the plain
// literal would stop at the zero byte and expect nothing to be sent.
const SendCase send_cases[] = {
    {"Ctrl-2 sends NUL", ctrl_2,         0,                       0,     0,                           std::string(1,                                     '\0')},
    {"Ctrl-2 with echo shows nothing",                  ctrl_2, 0, 1,     0,                               std::string(1,                                                                           '\0')},
    {"Ctrl-2 while the keyboard is locked",             ctrl_2,                           0,              0, 1, std::string(1,'\0')},
    {"Shift-Tab sends BS, not DEL",     shift_tab,              0,                                     0,              0,                            "\010"                                                                                                     },
    {"Shift-Tab with new line sends only BS",                 shift_tab,                         1,                                                0,  0,"\010"},
    {"Shift-Tab while the keyboard is locked",                 shift_tab,                         0,                                                0,             1,                                       "\010"                                                                                                                                                                   },
};

struct SendKeys : ::testing::TestWithParam<SendCase> {};

// The byte must go out even when the keyboard is locked, and without a beep. That sets these keys
// apart from typed characters, which the lock refuses.
TEST_P(SendKeys, GoOutThroughTheOrdinaryKeySendEntry) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.new_line = c.new_line;
    term.t.settings.local_echo = c.local_echo;
    term.t.emulator.kbd_locked = c.kbd_locked;
    term.press(c.scan);
    EXPECT_EQ(term.sent(), c.sent);
    EXPECT_EQ(term.platform.beeps, 0);
    // With echo on, this shows that the echoed NUL draws nothing; without echo the row has no
    // reason to change.
    EXPECT_EQ(term.trimmed_row(0), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, SendKeys, ::testing::ValuesIn(send_cases), testing::CaseName{});

TEST(LocalCommands, ShiftTabWithEchoMovesTheCursorBack) {
    testing::TestTerminal term;
    term.t.settings.local_echo = 1;
    // Leaves the cursor in column 2, so the echoed BS has room to move it back to column 1.
    term.receive("ab");
    term.press(shift_tab);
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 1}));
}

TEST(LocalCommands, AltETogglesLocalEcho) {
    testing::TestTerminal term;
    term.press(alt_e);
    EXPECT_EQ(term.t.settings.local_echo, 1);
    // The typed letter proves that the setting takes effect and not just that its value changed:
    // it reaches the screen only through the echo, as no host byte arrives.
    term.type("x");
    EXPECT_EQ(term.trimmed_row(0), "x");
    term.press(alt_e);
    EXPECT_EQ(term.t.settings.local_echo, 0);
}

TEST(LocalCommands, AltTClearsTheRegionAndHomesTheCursor) {
    testing::TestTerminal term;
    // The region covers screen rows 1 and 2 counted from zero. Row 0 lies outside it and must keep
    // its text, and the cursor must land on row 1, the home position in origin mode, not on row 0.
    term.receive("one\r\ntwo\r\nthree\033[2;3r\033[?6h"); // origin mode: limits 1-2
    term.press(alt_t);
    EXPECT_EQ(term.trimmed_row(0), "one");
    EXPECT_EQ(term.trimmed_row(1), "");
    EXPECT_EQ(term.trimmed_row(2), "");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{1, 0}));
}

TEST(LocalCommands, AltOAndAltPInsertAndDeleteFiveCharacters) {
    testing::TestTerminal term;
    // The CR puts the cursor back in column 0, where the edits apply. Alt-O pushes the ten letters
    // right by five blanks, the first Alt-P removes those blanks, and the second removes "abcde",
    // leaving "fghij".
    term.receive("abcdefghij\r");
    term.press(alt_o);
    EXPECT_EQ(term.trimmed_row(0), "     abcdefghij");
    term.press(alt_p);
    term.press(alt_p);
    EXPECT_EQ(term.trimmed_row(0), "fghij");
}

TEST(LocalCommands, AltNTwiceRestoresWraparound) {
    // Both starting values are needed. From 0 the setting goes 0, 1, 0, which shows that the
    // second press restores the earlier value; from 1 it stays 1, which shows that it is not
    // simply cleared.
    for (const core::Byte wraparound : {0, 1}) {
        testing::TestTerminal term;
        term.t.settings.wraparound = wraparound;
        term.press(alt_n);
        EXPECT_EQ(term.t.emulator.show_esc_mode, 1);
        EXPECT_EQ(term.t.settings.wraparound, 1);
        term.press(alt_n);
        EXPECT_EQ(term.t.emulator.show_esc_mode, 0);
        EXPECT_EQ(term.t.settings.wraparound, wraparound);
    }
}

TEST(LocalCommands, AltMLetsNulAndDelThrough) {
    testing::TestTerminal term;
    term.press(alt_m);
    EXPECT_EQ(term.t.port.pass_nul_del, 1);
    // The explicit length keeps the leading NUL in the string; the second byte is DEL.
    term.platform.com1.inject(std::string("\0\177", 2));
    // Delivers the bytes without running the main loop, which would take them out of the ring
    // before they could be counted.
    serial::deliver_serial_interrupts(term.t);
    EXPECT_EQ(term.t.ring.ring_count, 2);
    term.press(alt_m);
    EXPECT_EQ(term.t.port.pass_nul_del, 0);
}

TEST(LocalCommands, AltBSendsTheAnswerbackWithoutTheLockTest) {
    testing::TestTerminal term;
    term.t.settings.answerback_text[0] = 'h';
    term.t.settings.answerback_text[1] = 'i';
    // Typed keys are refused while this is set, so the answerback going out shows that Alt-B does
    // not pass through the lock test.
    term.t.emulator.kbd_locked = 1;
    term.press(alt_b);
    EXPECT_EQ(term.sent(), "hi");
}

TEST(LocalCommands, AltFiveDoesNothingAtAll) {
    testing::TestTerminal term;
    term.press(alt_5);
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.sent(), "");
}

TEST(LocalCommands, FileCommandsOpenTheirDialogs) {
    const std::pair<std::uint8_t, const char*> commands[] = {
        {ctrl_f2, "Enter new default directory"          },
        {ctrl_f3, "Enter Name of the PC File to Receive" },
        {ctrl_f4, "Enter Name of the PC File to Transmit"},
    };
    for (const auto& [scan, prompt] : commands) {
        testing::TestTerminal term;
        // Only queued here; type then adds the Return and runs the loop. A wait with no input to
        // come throws on the virtual platform, so the Return has to be there before the dialog
        // asks for a key.
        term.platform.keys.press(scan);
        term.type("\r");
        // The prompt may stand on any of the first 24 rows, but it must be the whole row apart
        // from trailing blanks. It is still on the screen after the Return has answered the
        // dialog.
        bool shown = false;
        for (int r = 0; r < 24; ++r)
            shown = shown || term.trimmed_row(r) == prompt;
        EXPECT_TRUE(shown) << prompt;
        EXPECT_EQ(term.platform.beeps, 0) << prompt;
    }
}

TEST(LocalCommands, CtrlF1OpensSetUp) {
    testing::TestTerminal term;
    // Queued ahead of the Escape that leaves set-up, so both keys are there when the loop starts.
    term.platform.keys.press(ctrl_f1);
    term.type("\033");
    // Set-up draws on page 1, and its text stays there after leaving; the next check shows that
    // page 0 is the visible one again.
    EXPECT_EQ(term.trimmed_row(0, 1), "NELMO SET UP A");
    EXPECT_EQ(term.t.video.visible_page(), 0);
}

TEST(LocalCommands, CtrlF8QuitsAndCtrlF10Restarts) {
    testing::TestTerminal quitting;
    // Quit and restart leave the main loop as exceptions of different types. No start_up call
    // surrounds the loop here to catch them, so they reach the test, and the exit text is already
    // written by then.
    EXPECT_THROW(quitting.press(ctrl_f8), core::ProgramEnd);
    EXPECT_EQ(quitting.platform.exit_text, "NELMO Terminated...\n");
    testing::TestTerminal restarting;
    EXPECT_THROW(restarting.press(ctrl_f10), core::RestartRequest);
}

} // namespace
} // namespace nelmo::terminal

namespace nelmo::terminal {

using namespace keyboard;
namespace {

// One row per key whose function another part of the terminal provides: the key reaches it.
struct WiringCase {
    const char* what;
    std::uint8_t scan;
    std::string host_bytes; // received first
    // Judges the terminal after the key has been handled; a false result fails the case and prints
    // what was sent.
    std::function<bool(testing::TestTerminal&)> done;
};

// Host positions count from one and the stored state from zero: ESC [ 1;4 H puts the cursor in
// column index 3, so Alt-9 marks tab_stops[3], and 1;9 leads to index 8. The cursor report goes
// back to counting from one and pads to two digits, so 3;5 is answered as 03;05.
const WiringCase wiring_cases[] = {
    {"Alt-1 reports the cursor position", alt_1,   "\033[3;5H",
     [](auto& term) { return term.sent() == "\033[03;05R"; }                                                        },
    {"Alt-2 reports terminal OK",         alt_2,   "",          [](auto& term) { return term.sent() == "\033[0n"; } },
    {"Alt-4 identifies",                  alt_4,   "",          [](auto& term) { return term.sent() == "\033[?6c"; }},
    {"Alt-9 sets a tab stop",             alt_9,   "\033[1;4H",
     [](auto& term) { return term.t.settings.tab_stops[3] == 0xFF; }                                                },
    {"Alt-8 clears a tab stop",           alt_8,   "\033[1;9H",
     [](auto& term) { return term.t.settings.tab_stops[8] == 0; }                                                   },
    {"Alt-0 clears all tab stops",        alt_0,   "",
     [](auto& term) { return term.t.settings.tab_stops[72] == 0; }                                                  },
    {"Alt-X releases the host's XOFF",    alt_x,   "\023",
     [](auto& term) { return term.t.flow.xoff_received == 0; }                                                      },
    {"Ctrl-F7 sends a break",             ctrl_f7, "",
     [](auto& term) { return term.platform.com1.breaks.size() == 2; }                                               },
    {"Up arrow sends its code",           up,      "",          [](auto& term) { return term.sent() == "\033[A"; }  },
};

struct Wiring : ::testing::TestWithParam<WiringCase> {};

TEST_P(Wiring, EachCommandKeyReachesItsFunction) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // Host bytes come first because several keys act on what they leave behind, such as the cursor
    // column or a received XOFF. An empty string just runs the loop until idle.
    term.receive(c.host_bytes);
    term.press(c.scan);
    EXPECT_TRUE(c.done(term)) << "sent: " << term.sent();
}

INSTANTIATE_TEST_SUITE_P(Keys, Wiring, ::testing::ValuesIn(wiring_cases), testing::CaseName{});

} // namespace
} // namespace nelmo::terminal
