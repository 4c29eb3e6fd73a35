/*
 * Checks the four key string tables and what key presses send to the host. The first tests compare
 * each table, scan code by scan code, with the strings and local commands listed here; a code in
 * neither list has to beep. The later tests call send_cursor_key or press keys on a test terminal,
 * where the table in force, the ANSI or VT52 mode, the cursor key mode and the keyboard lock
 * decide between bytes and a beep. The last ones let host sequences choose the modes before a key
 * is pressed.
 */
#include "keyboard/key_tables.hpp"

#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace nelmo::keyboard {
namespace {

namespace scan = platform::scan;

using Scan = std::uint8_t;

// The strings of each table, by PC scan code, as the keys are defined.
const std::map<Scan, std::string> ansi_numeric_strings = {
    {scan::f1,    "\033OP"},
    {scan::f2,    "\033OQ"},
    {scan::f3,    "\033OR"},
    {scan::f4,    "\033OS"},
    {scan::up,    "\033[A"},
    {scan::down,  "\033[B"},
    {scan::right, "\033[C"},
    {scan::left,  "\033[D"},
};

// The same eight keys as in the ANSI numeric table, without the "O" or "[" after ESC: F1 sends ESC
// P where ANSI sends ESC O P.
const std::map<Scan, std::string> vt52_numeric_strings = {
    {scan::f1,    "\033P"},
    {scan::f2,    "\033Q"},
    {scan::f3,    "\033R"},
    {scan::f4,    "\033S"},
    {scan::up,    "\033A"},
    {scan::down,  "\033B"},
    {scan::right, "\033C"},
    {scan::left,  "\033D"},
};

// One press may send several sequences in a row: Home gives ESC O P and then ESC O u. Strings may
// also repeat, as with F9 and F10, so a string does not identify its key. The four cursor keys are
// absent because this table treats them as local commands.
const std::map<Scan, std::string> ansi_application_strings = {
    {scan::f1,             "\033OP"            },
    {scan::f2,             "\033OQ"            },
    {scan::shift_f1,       "\033OR"            },
    {scan::shift_f2,       "\033OS"            },
    {scan::f3,             "\033Ow"            },
    {scan::f4,             "\033Ox"            },
    {scan::shift_f3,       "\033Oy"            },
    {scan::shift_f4,       "\033Om"            },
    {scan::f5,             "\033Ot"            },
    {scan::f6,             "\033Ou"            },
    {scan::shift_f5,       "\033Ov"            },
    {scan::shift_f6,       "\033Ol"            },
    {scan::f7,             "\033Oq"            },
    {scan::f8,             "\033Or"            },
    {scan::shift_f7,       "\033Os"            },
    {scan::shift_f8,       "\033OM"            },
    {scan::f9,             "\033Op"            },
    {scan::f10,            "\033Op"            },
    {scan::shift_f9,       "\033On"            },
    {scan::shift_f10,      "\033OM"            },
    {scan::home,           "\033OP\033Ou"      },
    {scan::end,            "\033OP\033Ot"      },
    {scan::page_up,        "\033Ou\033Ox"      },
    {scan::page_down,      "\033Ot\033Ox"      },
    {scan::insert,         "\033OP\033Op"      },
    {scan::del,            "\033Ol"            },
    {scan::ctrl_left,      "\033Ou\033Or"      },
    {scan::ctrl_right,     "\033Ot\033Or"      },
    {scan::ctrl_end,       "\033Ot\033OP\033Or"},
    {scan::ctrl_page_up,   "\033Ou\033Ow"      },
    {scan::ctrl_page_down, "\033Ot\033Ow"      },
    {scan::ctrl_home,      "\033Ou\n"          },
};

// Keypad codes use ESC ? where ANSI uses ESC O, but F1, F2 and their shifted forms have no "?".
// The table cannot be derived from the ANSI one by swapping prefixes: Delete ends in "v" here and
// in "l" there, and Page Up sends three sequences here and two there. A change to one table has to
// be weighed separately for the other.
const std::map<Scan, std::string> vt52_application_strings = {
    {scan::f1,             "\033P"            },
    {scan::f2,             "\033Q"            },
    {scan::shift_f1,       "\033R"            },
    {scan::shift_f2,       "\033S"            },
    {scan::f3,             "\033?w"           },
    {scan::f4,             "\033?x"           },
    {scan::shift_f3,       "\033?y"           },
    {scan::shift_f4,       "\033?m"           },
    {scan::f5,             "\033?t"           },
    {scan::f6,             "\033?u"           },
    {scan::shift_f5,       "\033?v"           },
    {scan::shift_f6,       "\033?l"           },
    {scan::f7,             "\033?q"           },
    {scan::f8,             "\033?r"           },
    {scan::shift_f7,       "\033?s"           },
    {scan::shift_f8,       "\033?M"           },
    {scan::f9,             "\033?p"           },
    {scan::f10,            "\033?p"           },
    {scan::shift_f9,       "\033?n"           },
    {scan::shift_f10,      "\033?M"           },
    {scan::home,           "\033P\033?u"      },
    {scan::end,            "\033P\033?t"      },
    {scan::page_up,        "\033?u\033P\033B" },
    {scan::page_down,      "\033?t\033P\033B" },
    {scan::insert,         "\033P\033?p"      },
    {scan::del,            "\033?v"           },
    {scan::ctrl_left,      "\033?u\033?r"     },
    {scan::ctrl_right,     "\033?t\033?r"     },
    {scan::ctrl_end,       "\033?t\033P\033?r"},
    {scan::ctrl_page_up,   "\033?u\033?w"     },
    {scan::ctrl_page_down, "\033?t\033?w"     },
    {scan::ctrl_home,      "\033?u\n"         },
};

// Ctrl-2, Shift-Tab, Alt-E, R, T, G, X, N, M and Ctrl-F1 to Ctrl-F10.
const std::set<Scan> shared_locals = {scan::ctrl_2,  scan::shift_tab, scan::alt_e,   scan::alt_r,
                                      scan::alt_t,   scan::alt_g,     scan::alt_x,   scan::alt_n,
                                      scan::alt_m,   scan::ctrl_f1,   scan::ctrl_f2, scan::ctrl_f3,
                                      scan::ctrl_f4, scan::ctrl_f5,   scan::ctrl_f6, scan::ctrl_f7,
                                      scan::ctrl_f8, scan::ctrl_f9,   scan::ctrl_f10};
// Local commands in the two application tables; the numeric tables hold fixed strings for these
// keys.
const std::set<Scan> cursor_keys = {scan::up, scan::down, scan::right, scan::left};
// Local commands in both ANSI tables; in both VT52 tables these keys beep.
const std::set<Scan> alt_o_p = {scan::alt_o, scan::alt_p};
// Local commands in both numeric tables; in both application tables these keys beep.
const std::set<Scan> alt_s_d_b_4 = {scan::alt_s, scan::alt_d, scan::alt_b, scan::alt_4};
// Local commands in the ANSI numeric table alone. Alt-4 is kept in the set above because the VT52
// numeric table has it too, and 6 and 7 are in no set.
const std::set<Scan> alt_digits = {scan::alt_1, scan::alt_2, scan::alt_3, scan::alt_5,
                                   scan::alt_8, scan::alt_9, scan::alt_0}; // 1 2 3 5 8 9 0

// Returns the union of the sets; a code found in several of them is kept once.
std::set<Scan> joined(std::initializer_list<std::set<Scan>> sets) {
    std::set<Scan> all;
    for (const auto& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

// The table and its strings are pointed to, as they live as long as the program. `locals` is held
// by value because joined() returns a temporary.
struct TableCase {
    const char* what;
    const KeyStringTable* table;
    const std::map<Scan, std::string>* strings;
    std::set<Scan> locals;
};

class KeyTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(KeyTables, HoldTheirStringsAndLocalCommandsAndBeepEverywhereElse) {
    const auto& c = GetParam();
    // Walks the whole table and not just the listed keys, so a stray entry on an unlisted code
    // fails as well.
    for (int scan = 0; scan < key_table_size; ++scan) {
        const auto code = static_cast<Scan>(scan);
        const KeyEntry entry = look_up_key(*c.table, code);
        // Strings are looked up first: a code listed both as a string and as a local command would
        // be checked as a string.
        if (const auto s = c.strings->find(code); s != c.strings->end()) {
            // The action is settled before the string is read. A failure here ends the case for
            // the whole table, so later scan codes go unchecked in that run.
            ASSERT_EQ(entry.action, KeyAction::send_string) << c.what << " scan " << scan;
            EXPECT_EQ(std::string(entry.string), s->second) << c.what << " scan " << scan;
        } else if (c.locals.contains(code)) {
            EXPECT_EQ(entry.action, KeyAction::local_command) << c.what << " scan " << scan;
        } else {
            EXPECT_EQ(entry.action, KeyAction::beep) << c.what << " scan " << scan;
        }
    }
}

// joined() runs while this array is being initialised and copies the sets, so they must be defined
// above it: objects of one source file are initialised in the order of their definition.
const TableCase key_tables_cases[] = {
    {"ANSI numeric",     &ansi_numeric_keys,     &ansi_numeric_strings,
     joined({shared_locals, alt_o_p, alt_s_d_b_4, alt_digits})},
    {"VT52 numeric",     &vt52_numeric_keys,     &vt52_numeric_strings,
     joined({shared_locals, alt_s_d_b_4})                     },
    {"ANSI application", &ansi_application_keys, &ansi_application_strings,
     joined({shared_locals, cursor_keys, alt_o_p})            },
    {"VT52 application", &vt52_application_keys, &vt52_application_strings,
     joined({shared_locals, cursor_keys})                     },
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyTables, ::testing::ValuesIn(key_tables_cases),
                         nelmo::testing::CaseName{});

TEST(LookUpKey, ScanCodesBeyondTheTableBeep) {
    // Scan is an 8-bit type, so a code can exceed the table's range. The lookup has to answer such
    // a code with a beep entry and not index past the end.
    for (const int scan : {0x85, 0x90, 0xFF}) {
        EXPECT_EQ(look_up_key(ansi_numeric_keys, static_cast<Scan>(scan)).action, KeyAction::beep);
    }
}

TEST(IsApplicationTable, NamesTheTwoApplicationTables) {
    EXPECT_TRUE(is_application_table(&ansi_application_keys));
    EXPECT_TRUE(is_application_table(&vt52_application_keys));
    EXPECT_FALSE(is_application_table(&ansi_numeric_keys));
    EXPECT_FALSE(is_application_table(&vt52_numeric_keys));
}

// Modes are given as the raw 0 or 1 of the terminal's fields: ansi_mode 0 means VT52.
struct CursorKeyCase {
    const char* what;
    std::uint8_t ansi_mode;
    std::uint8_t cursor_key_mode;
    Scan scan;
    const char* sent;
};

class SendCursorKey : public ::testing::TestWithParam<CursorKeyCase> {};

TEST_P(SendCursorKey, BuildsTheCodesOfTheModeInForce) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.ansi_mode = c.ansi_mode;
    term.t.emulator.cursor_key_mode = c.cursor_key_mode;
    // Called directly, without a key press, so the result rests on the two modes set above and the
    // key table is left as it was.
    send_cursor_key(term.t, c.scan);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, 0) << c.what;
}

// The final letter names the direction and the mode picks what precedes it: ESC [ normally, ESC O
// in cursor key mode, ESC alone in VT52 mode. VT52 is decided first, so Right sends ESC C even
// with cursor key mode on.
const CursorKeyCase send_cursor_key_cases[] = {
    {"ANSI up",                      1, 0, scan::up,    "\033[A"},
    {"ANSI down",                    1, 0, scan::down,  "\033[B"},
    {"ANSI right",                   1, 0, scan::right, "\033[C"},
    {"ANSI left",                    1, 0, scan::left,  "\033[D"},
    {"cursor key mode up",           1, 1, scan::up,    "\033OA"},
    {"cursor key mode left",         1, 1, scan::left,  "\033OD"},
    {"VT52 up",                      0, 0, scan::up,    "\033A" },
    {"VT52 ignores cursor key mode", 0, 1, scan::right, "\033C" },
};

INSTANTIATE_TEST_SUITE_P(Cases, SendCursorKey, ::testing::ValuesIn(send_cursor_key_cases),
                         nelmo::testing::CaseName{});

TEST(SendCursorKeyRefused, WhileTheKeyboardIsLockedOrForAnotherKey) {
    testing::TestTerminal term;
    term.t.emulator.kbd_locked = 1;
    send_cursor_key(term.t, scan::up);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
    // The lock is lifted so that the next refusal can only come from the key itself. Beeps add up
    // over the test, hence 2 below.
    term.t.emulator.kbd_locked = 0;
    send_cursor_key(term.t, scan::home); // Home is no cursor key
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 2);
}

// Keys pressed through the main loop.
struct KeyPressCase {
    const char* what;
    const KeyStringTable* table;
    std::uint8_t cursor_key_mode;
    Scan scan;
    const char* sent;
    int beeps;
};

class KeyPress : public ::testing::TestWithParam<KeyPressCase> {};

TEST_P(KeyPress, SendsTheEntryOfTheTableInForce) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // Just the table pointer changes; the terminal remains in ANSI mode. That Up still sends ESC A
    // with the VT52 numeric table shows that the string comes from the table and not from the
    // mode.
    term.t.emulator.key_table = c.table;
    term.t.emulator.cursor_key_mode = c.cursor_key_mode;
    term.press(c.scan);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, c.beeps) << c.what;
}

// F5 beeps or sends depending on the table alone. Up in a numeric table is a fixed string, so
// cursor key mode 1 does not turn ESC [ A into ESC O A. Alt-1 is a local command in the ANSI
// numeric table but has no entry in the VT52 one, which gives the single beep.
const KeyPressCase key_press_cases[] = {
    {"F1 numeric",                         &ansi_numeric_keys,     0, scan::f1,        "\033OP",   0},
    {"F1 application",                     &ansi_application_keys, 0, scan::f1,        "\033OP",   0},
    {"F5 numeric beeps",                   &ansi_numeric_keys,     0, scan::f5,        "",         1},
    {"F5 application is keypad 4",         &ansi_application_keys, 0, scan::f5,        "\033Ot",   0},
    {"Up numeric ignores cursor key mode", &ansi_numeric_keys,     1, scan::up,        "\033[A",   0},
    {"Up VT52 numeric",                    &vt52_numeric_keys,     0, scan::up,        "\033A",    0},
    {"Ctrl-Home ends in a bare LF",        &ansi_application_keys, 0, scan::ctrl_home, "\033Ou\n", 0},
    {"Alt-1 beeps in VT52 numeric",        &vt52_numeric_keys,     0, scan::alt_1,     "",         1},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyPress, ::testing::ValuesIn(key_press_cases),
                         nelmo::testing::CaseName{});

TEST(KeyPressLocked, StringKeysBeep) {
    testing::TestTerminal term;
    // F1 has a string in the numeric tables and would normally send it, so the beep here comes
    // from the lock.
    term.t.emulator.kbd_locked = 1;
    term.press(scan::f1);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
}

} // namespace
} // namespace nelmo::keyboard

namespace nelmo::keyboard {
namespace {

// The host bytes are processed in full before Up is pressed, and their order is part of the case.
struct CursorKeyPressCase {
    const char* what;
    const char* host_bytes;
    const char* sent;
};

class CursorKeysFromTheKeypadMode : public ::testing::TestWithParam<CursorKeyPressCase> {};

TEST_P(CursorKeysFromTheKeypadMode, SendWhatTheHostChose) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.receive(c.host_bytes);
    // Drops whatever the terminal may have answered to the host bytes, so that sent() holds the
    // key press alone.
    term.clear_sent();
    term.press(scan::up); // Up
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, 0) << c.what;
}

// ESC = also resets cursor key mode. Sent after ESC [?1h it cancels that mode and Up gives ESC [
// A; sent before it, the mode survives and Up gives ESC O A. With the numeric keypad the mode is
// set but has no effect, and in VT52 mode Up stays ESC A even when the mode is switched on last.
const CursorKeyPressCase cursor_keys_from_the_keypad_mode_cases[] = {
    {"numeric keypad ignores cursor key mode",    "\033[?1h",              "\033[A"},
    {"application keypad resets cursor key mode", "\033[?1h\033=",         "\033[A"},
    {"cursor key mode after application keypad",  "\033=\033[?1h",         "\033OA"},
    {"VT52 numeric",                              "\033[?2l",              "\033A" },
    {"VT52 alternate keypad",                     "\033[?2l\033=\033[?1h", "\033A" },
};

INSTANTIATE_TEST_SUITE_P(Cases, CursorKeysFromTheKeypadMode,
                         ::testing::ValuesIn(cursor_keys_from_the_keypad_mode_cases),
                         nelmo::testing::CaseName{});

TEST(ApplicationKeypad, ReportAndPrinterKeysBeepButPrintScreenWorks) {
    testing::TestTerminal term;
    term.t.emulator.printer_count = 1;
    // The "x" goes to the top left cell, which makes it the first character of the printed screen.
    // ESC = then selects the application table.
    term.receive("x\033=");
    term.press(scan::alt_b); // Alt-B
    term.press(scan::alt_s); // Alt-S
    EXPECT_EQ(term.platform.beeps, 2);
    // Neither refused key may have switched the printer controller on as a side effect.
    EXPECT_EQ(term.t.emulator.printer_controller, 0);
    // Ctrl-F5 belongs to the local commands shared by all four tables, so it works here while
    // Alt-B and Alt-S beep.
    term.press(scan::ctrl_f5); // Ctrl-F5
    // Comparing one character is enough to show that the screen was printed; the layout of the
    // rest is not tested here.
    EXPECT_EQ(term.printed().substr(0, 1), "x");
}

TEST(ApplicationKeypad, CursorKeysBeepWhileTheKeyboardIsLocked) {
    testing::TestTerminal term;
    // ESC [2h locks the keyboard. Up is a local command in the application table and not a string,
    // so this covers the lock on a different path from the F1 test above.
    term.receive("\033=\033[2h");
    term.press(scan::up);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
}

} // namespace
} // namespace nelmo::keyboard
