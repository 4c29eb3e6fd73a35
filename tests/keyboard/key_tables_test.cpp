#include "keyboard/key_tables.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace nelmo::keyboard {
namespace {

using Scan = std::uint8_t;

// The strings of each table, by PC scan code, as the keys are defined.
const std::map<Scan, std::string> ansi_numeric_strings = {
    {0x3B, "\033OP"}, // F1
    {0x3C, "\033OQ"}, // F2
    {0x3D, "\033OR"}, // F3
    {0x3E, "\033OS"}, // F4
    {0x48, "\033[A"}, // Up
    {0x50, "\033[B"}, // Down
    {0x4D, "\033[C"}, // Right
    {0x4B, "\033[D"}, // Left
};

const std::map<Scan, std::string> vt52_numeric_strings = {
    {0x3B, "\033P"},
    {0x3C, "\033Q"},
    {0x3D, "\033R"},
    {0x3E, "\033S"},
    {0x48, "\033A"},
    {0x50, "\033B"},
    {0x4D, "\033C"},
    {0x4B, "\033D"},
};

const std::map<Scan, std::string> ansi_application_strings = {
    {0x3B, "\033OP"            }, // F1
    {0x3C, "\033OQ"            }, // F2
    {0x54, "\033OR"            }, // Shift-F1
    {0x55, "\033OS"            }, // Shift-F2
    {0x3D, "\033Ow"            }, // F3
    {0x3E, "\033Ox"            }, // F4
    {0x56, "\033Oy"            }, // Shift-F3
    {0x57, "\033Om"            }, // Shift-F4
    {0x3F, "\033Ot"            }, // F5
    {0x40, "\033Ou"            }, // F6
    {0x58, "\033Ov"            }, // Shift-F5
    {0x59, "\033Ol"            }, // Shift-F6
    {0x41, "\033Oq"            }, // F7
    {0x42, "\033Or"            }, // F8
    {0x5A, "\033Os"            }, // Shift-F7
    {0x5B, "\033OM"            }, // Shift-F8
    {0x43, "\033Op"            }, // F9
    {0x44, "\033Op"            }, // F10
    {0x5C, "\033On"            }, // Shift-F9
    {0x5D, "\033OM"            }, // Shift-F10
    {0x47, "\033OP\033Ou"      }, // Home
    {0x4F, "\033OP\033Ot"      }, // End
    {0x49, "\033Ou\033Ox"      }, // PgUp
    {0x51, "\033Ot\033Ox"      }, // PgDn
    {0x52, "\033OP\033Op"      }, // Ins
    {0x53, "\033Ol"            }, // Del
    {0x73, "\033Ou\033Or"      }, // Ctrl-Left
    {0x74, "\033Ot\033Or"      }, // Ctrl-Right
    {0x75, "\033Ot\033OP\033Or"}, // Ctrl-End
    {0x84, "\033Ou\033Ow"      }, // Ctrl-PgUp
    {0x76, "\033Ot\033Ow"      }, // Ctrl-PgDn
    {0x77, "\033Ou\n"          }, // Ctrl-Home
};

const std::map<Scan, std::string> vt52_application_strings = {
    {0x3B, "\033P"            }, // F1
    {0x3C, "\033Q"            }, // F2
    {0x54, "\033R"            }, // Shift-F1
    {0x55, "\033S"            }, // Shift-F2
    {0x3D, "\033?w"           }, // F3
    {0x3E, "\033?x"           }, // F4
    {0x56, "\033?y"           }, // Shift-F3
    {0x57, "\033?m"           }, // Shift-F4
    {0x3F, "\033?t"           }, // F5
    {0x40, "\033?u"           }, // F6
    {0x58, "\033?v"           }, // Shift-F5
    {0x59, "\033?l"           }, // Shift-F6
    {0x41, "\033?q"           }, // F7
    {0x42, "\033?r"           }, // F8
    {0x5A, "\033?s"           }, // Shift-F7
    {0x5B, "\033?M"           }, // Shift-F8
    {0x43, "\033?p"           }, // F9
    {0x44, "\033?p"           }, // F10
    {0x5C, "\033?n"           }, // Shift-F9
    {0x5D, "\033?M"           }, // Shift-F10
    {0x47, "\033P\033?u"      }, // Home
    {0x4F, "\033P\033?t"      }, // End
    {0x49, "\033?u\033P\033B" }, // PgUp
    {0x51, "\033?t\033P\033B" }, // PgDn
    {0x52, "\033P\033?p"      }, // Ins
    {0x53, "\033?v"           }, // Del
    {0x73, "\033?u\033?r"     }, // Ctrl-Left
    {0x74, "\033?t\033?r"     }, // Ctrl-Right
    {0x75, "\033?t\033P\033?r"}, // Ctrl-End
    {0x84, "\033?u\033?w"     }, // Ctrl-PgUp
    {0x76, "\033?t\033?w"     }, // Ctrl-PgDn
    {0x77, "\033?u\n"         }, // Ctrl-Home
};

// Ctrl-2, Shift-Tab, Alt-E, R, T, G, X, N, M and Ctrl-F1 to Ctrl-F10.
const std::set<Scan> shared_locals = {0x03, 0x0F, 0x12, 0x13, 0x14, 0x22, 0x2D, 0x31, 0x32, 0x5E,
                                      0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
const std::set<Scan> cursor_keys = {0x48, 0x50, 0x4D, 0x4B};
const std::set<Scan> alt_o_p = {0x18, 0x19};
const std::set<Scan> alt_s_d_b_4 = {0x1F, 0x20, 0x30, 0x7B};
const std::set<Scan> alt_digits = {0x78, 0x79, 0x7A, 0x7C, 0x7F, 0x80, 0x81}; // 1 2 3 5 8 9 0

std::set<Scan> joined(std::initializer_list<std::set<Scan>> sets) {
    std::set<Scan> all;
    for (const auto& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

struct TableCase {
    const char* what;
    const KeyStringTable* table;
    const std::map<Scan, std::string>* strings;
    std::set<Scan> locals;
};

class KeyTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(KeyTables, HoldTheirStringsAndLocalCommandsAndBeepEverywhereElse) {
    const auto& c = GetParam();
    for (int scan = 0; scan < key_table_size; ++scan) {
        const auto code = static_cast<Scan>(scan);
        const KeyEntry entry = look_up_key(*c.table, code);
        if (const auto s = c.strings->find(code); s != c.strings->end()) {
            ASSERT_EQ(entry.action, KeyAction::send_string) << c.what << " scan " << scan;
            EXPECT_EQ(std::string(entry.string), s->second) << c.what << " scan " << scan;
        } else if (c.locals.contains(code)) {
            EXPECT_EQ(entry.action, KeyAction::local_command) << c.what << " scan " << scan;
        } else {
            EXPECT_EQ(entry.action, KeyAction::beep) << c.what << " scan " << scan;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTables,
    ::testing::Values(TableCase{"ANSI numeric", &ansi_numeric_keys, &ansi_numeric_strings,
                                joined({shared_locals, alt_o_p, alt_s_d_b_4, alt_digits})},
                      TableCase{"VT52 numeric", &vt52_numeric_keys, &vt52_numeric_strings,
                                joined({shared_locals, alt_s_d_b_4})},
                      TableCase{"ANSI application", &ansi_application_keys,
                                &ansi_application_strings,
                                joined({shared_locals, cursor_keys, alt_o_p})},
                      TableCase{"VT52 application", &vt52_application_keys,
                                &vt52_application_strings, joined({shared_locals, cursor_keys})}),
    nelmo::testing::CaseName{});

TEST(LookUpKey, ScanCodesBeyondTheTableBeep) {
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
    send_cursor_key(term.t, c.scan);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendCursorKey,
    ::testing::Values(CursorKeyCase{"ANSI up", 1, 0, 0x48, "\033[A"},
                      CursorKeyCase{"ANSI down", 1, 0, 0x50, "\033[B"},
                      CursorKeyCase{"ANSI right", 1, 0, 0x4D, "\033[C"},
                      CursorKeyCase{"ANSI left", 1, 0, 0x4B, "\033[D"},
                      CursorKeyCase{"cursor key mode up", 1, 1, 0x48, "\033OA"},
                      CursorKeyCase{"cursor key mode left", 1, 1, 0x4B, "\033OD"},
                      CursorKeyCase{"VT52 up", 0, 0, 0x48, "\033A"},
                      CursorKeyCase{"VT52 ignores cursor key mode", 0, 1, 0x4D, "\033C"}),
    nelmo::testing::CaseName{});

TEST(SendCursorKeyRefused, WhileTheKeyboardIsLockedOrForAnotherKey) {
    testing::TestTerminal term;
    term.t.emulator.kbd_locked = 1;
    send_cursor_key(term.t, 0x48);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
    term.t.emulator.kbd_locked = 0;
    send_cursor_key(term.t, 0x47); // Home is no cursor key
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
    term.t.emulator.key_table = c.table;
    term.t.emulator.cursor_key_mode = c.cursor_key_mode;
    term.press(c.scan);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, c.beeps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyPress,
    ::testing::Values(
        KeyPressCase{"F1 numeric", &ansi_numeric_keys, 0, 0x3B, "\033OP", 0},
        KeyPressCase{"F1 application", &ansi_application_keys, 0, 0x3B, "\033OP", 0},
        KeyPressCase{"F5 numeric beeps", &ansi_numeric_keys, 0, 0x3F, "", 1},
        KeyPressCase{"F5 application is keypad 4", &ansi_application_keys, 0, 0x3F, "\033Ot", 0},
        KeyPressCase{"Up numeric ignores cursor key mode", &ansi_numeric_keys, 1, 0x48, "\033[A",
                     0},
        KeyPressCase{"Up VT52 numeric", &vt52_numeric_keys, 0, 0x48, "\033A", 0},
        KeyPressCase{"Ctrl-Home ends in a bare LF", &ansi_application_keys, 0, 0x77, "\033Ou\n", 0},
        KeyPressCase{"Alt-1 beeps in VT52 numeric", &vt52_numeric_keys, 0, 0x78, "", 1}),
    nelmo::testing::CaseName{});

TEST(KeyPressLocked, StringKeysBeep) {
    testing::TestTerminal term;
    term.t.emulator.kbd_locked = 1;
    term.press(0x3B);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
}

} // namespace
} // namespace nelmo::keyboard

namespace nelmo::keyboard {
namespace {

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
    term.clear_sent();
    term.press(0x48); // Up
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.beeps, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorKeysFromTheKeypadMode,
    ::testing::Values(
        CursorKeyPressCase{"numeric keypad ignores cursor key mode", "\033[?1h", "\033[A"},
        CursorKeyPressCase{"application keypad resets cursor key mode", "\033[?1h\033=", "\033[A"},
        CursorKeyPressCase{"cursor key mode after application keypad", "\033=\033[?1h", "\033OA"},
        CursorKeyPressCase{"VT52 numeric", "\033[?2l", "\033A"},
        CursorKeyPressCase{"VT52 alternate keypad", "\033[?2l\033=\033[?1h", "\033A"}),
    nelmo::testing::CaseName{});

TEST(ApplicationKeypad, ReportAndPrinterKeysBeepButPrintScreenWorks) {
    testing::TestTerminal term;
    term.t.emulator.printer_count = 1;
    term.receive("x\033=");
    term.press(0x30); // Alt-B
    term.press(0x1F); // Alt-S
    EXPECT_EQ(term.platform.beeps, 2);
    EXPECT_EQ(term.t.emulator.printer_controller, 0);
    term.press(0x62); // Ctrl-F5
    EXPECT_EQ(term.printed().substr(0, 1), "x");
}

TEST(ApplicationKeypad, CursorKeysBeepWhileTheKeyboardIsLocked) {
    testing::TestTerminal term;
    term.receive("\033=\033[2h");
    term.press(0x48);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 1);
}

} // namespace
} // namespace nelmo::keyboard
