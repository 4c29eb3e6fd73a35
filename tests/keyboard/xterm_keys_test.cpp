/*
 * Checks what the function and cursor keys send when the host asks for xterm's sequences. Table
 * cases press one key on a new terminal and compare the bytes sent. The tests after them mark the
 * limits: keys that xterm_key_string leaves alone, the locked keyboard, VT52 mode, and a host
 * without xterm keys. Most go through the whole terminal, by way of its key queue; one calls the
 * function directly to see that it declines a key.
 */
#include "keyboard/xterm_keys.hpp"

#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace nelmo::keyboard {
namespace {

namespace scan = platform::scan;
using platform::Key;
using platform::key_alt;
using platform::key_ctrl;
using platform::key_shift;
using testing::TestTerminal;

// One key press, the cursor key mode it is made in, and the exact bytes expected. The views point
// at string literals, which last as long as the program.
struct XtermCase {
    const char* what;
    Key key;
    bool cursor_key_mode;
    std::string_view sent;
};

// The number for the modifiers is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl: Ctrl-Alt-Shift is
// 8 and Ctrl-Shift is 6. A modifier may come from the scan code, from the key's modifier bits or
// from both, as in ctrl_f5 with key_shift. Cursor key mode turns \033[A into \033OA for the bare
// key only; a modified key keeps the bracket, because it has parameters.
const XtermCase xterm_cases[] = {
    {"Up",                          {0, scan::up},                 false, "\033[A"    },
    {"Up in cursor key mode",       {0, scan::up},                 true,  "\033OA"    },
    {"Shift-Up",                    {0, scan::up, key_shift},      false, "\033[1;2A" },
    {"Shift-Up in cursor key mode", {0, scan::up, key_shift},      true,  "\033[1;2A" },
    {"Ctrl-Left, the PC's own",     {0, scan::ctrl_left},          false, "\033[1;5D" },
    {"Ctrl-Alt-Shift-Right",        {0, scan::right, 7},           false, "\033[1;8C" },
    {"Home",                        {0, scan::home},               false, "\033[H"    },
    {"Home in cursor key mode",     {0, scan::home},               true,  "\033OH"    },
    {"End",                         {0, scan::end},                false, "\033[F"    },
    {"Ctrl-Home",                   {0, scan::ctrl_home},          false, "\033[1;5H" },
    {"PgUp",                        {0, scan::page_up},            false, "\033[5~"   },
    {"PgDn",                        {0, scan::page_down},          false, "\033[6~"   },
    {"Ctrl-PgDn",                   {0, scan::ctrl_page_down},     false, "\033[6;5~" },
    {"Ins",                         {0, scan::insert},             false, "\033[2~"   },
    {"Del",                         {0, scan::del},                false, "\033[3~"   },
    {"Shift-Del",                   {0, scan::del, key_shift},     false, "\033[3;2~" },
    {"F1",                          {0, scan::f1},                 false, "\033OP"    },
    {"F4",                          {0, scan::f4},                 false, "\033OS"    },
    {"Shift-F1",                    {0, scan::shift_f1},           false, "\033[1;2P" },
    {"Shift-F1 as a modifier",      {0, scan::f1, key_shift},      false, "\033[1;2P" },
    {"Alt-F4",                      {0, scan::alt_f4},             false, "\033[1;3S" },
    {"F5",                          {0, scan::f5},                 false, "\033[15~"  },
    {"F6",                          {0, scan::f6},                 false, "\033[17~"  },
    {"F10",                         {0, scan::f10},                false, "\033[21~"  },
    {"F11",                         {0, scan::f11},                false, "\033[23~"  },
    {"F12",                         {0, scan::f12},                false, "\033[24~"  },
    {"Shift-F12",                   {0, scan::f12, key_shift},     false, "\033[24;2~"},
    {"Ctrl-Shift-F5",               {0, scan::ctrl_f5, key_shift}, false, "\033[15;6~"},
    {"Ctrl-Alt-F8",                 {0, scan::ctrl_f8, key_alt},   false, "\033[19;7~"},
    {"Shift-Tab",                   {0, scan::shift_tab},          false, "\033[Z"    },
};

class XtermKeys : public ::testing::TestWithParam<XtermCase> {};

TEST_P(XtermKeys, GoOutAsXtermSendsThem) {
    const auto& c = GetParam();
    TestTerminal term;
    term.t.host.xterm_keys = true;
    // The mode is set straight in the emulator's state, so no host sequence has to be received
    // first.
    term.t.emulator.cursor_key_mode = c.cursor_key_mode ? 1 : 0;
    term.platform.keys.keys.push_back(c.key);
    term.run();
    EXPECT_EQ(term.sent(), c.sent);
    // A key that was refused would beep, so silence is part of the result.
    EXPECT_EQ(term.platform.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(XtermKeys, XtermKeys, ::testing::ValuesIn(xterm_cases),
                         nelmo::testing::CaseName{});

// An empty result means that the key has no xterm string and is left to the rest of the key
// handling. The loop relies on Ctrl-F1 to Ctrl-F10 having consecutive scan codes. It covers them
// without other modifiers: with Shift added, Ctrl-F5 does have a string, as the table shows.
TEST(XtermKeys, LocalCommandsStayOnTheirKeys) {
    for (std::uint8_t s = scan::ctrl_f1; s <= scan::ctrl_f10; ++s) {
        EXPECT_EQ(xterm_key_string(Key{0, s}, false), std::nullopt) << int(s);
    }
    EXPECT_EQ(xterm_key_string(Key{0, scan::alt_b}, false), std::nullopt) << "the prefix's Alt-B";
    EXPECT_EQ(xterm_key_string(Key{0, scan::ctrl_2}, false), std::nullopt);
}

TEST(XtermKeys, CtrlTwoStillSendsNul) {
    TestTerminal term;
    term.t.host.xterm_keys = true;
    term.press(scan::ctrl_2);
    // Built by count because a literal "\0" would be taken as an empty string, and the test would
    // then pass with nothing sent.
    EXPECT_EQ(term.sent(), std::string(1, '\0'));
}

// The lock comes before the xterm strings: PgDn, which would send \033[5~ or \033[6~ style bytes,
// sends nothing and beeps once.
TEST(XtermKeys, TheLockedKeyboardRefusesThem) {
    TestTerminal term;
    term.t.host.xterm_keys = true;
    term.t.emulator.kbd_locked = 1;
    term.press(scan::page_down);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
}

// The host's own sequence switches the terminal to VT52 mode. From then on Up sends \033A, without
// the bracket, although xterm keys are still asked for.
TEST(XtermKeys, Vt52ModeKeepsTheVt52Keys) {
    TestTerminal term;
    term.t.host.xterm_keys = true;
    term.receive("\033[?2l");
    term.press(scan::up);
    EXPECT_EQ(term.sent(), "\033A");
}

// The default host does not ask for xterm keys, so F5 and F11 send nothing here. Both presses are
// on one terminal and the beeps add up, so 2 means one more for F11.
TEST(XtermKeys, AVt102HostKeepsTheKeypadTables) {
    TestTerminal term;
    term.press(scan::f5);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1) << "F5 beeps with the keypad numeric";
    term.press(scan::f11);
    EXPECT_EQ(term.platform.beeps, 2) << "beyond the key tables";
}

} // namespace
} // namespace nelmo::keyboard
