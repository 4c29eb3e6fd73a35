/*
 * Checks VT52 mode: entering and leaving it, the alternate keypad, direct cursor addressing,
 * graphics mode and the one-letter escape finals. Most tests switch a terminal with
 * enter_vt52_mode, feed it escape bytes through receive() and read back settings, key tables,
 * cells or the cursor. The mode is not held in one place: ansi_mode, mode_code and the two key
 * table pointers have to change together, so the tests of entering and leaving check all four.
 */
#include "emulation/vt52.hpp"

#include "keyboard/key_tables.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace nelmo::emulation {
namespace {

using platform::CursorPosition;
using testing::TestTerminal;

// A terminal in VT52 mode.
struct Vt52Terminal : TestTerminal {
    // The base terminal is fully built before this body runs, so the switch acts on an initialised
    // `t`.
    Vt52Terminal() { enter_vt52_mode(t); }
};

TEST(Vt52, EnteringSelectsTheModeAndItsKeys) {
    TestTerminal term;
    enter_vt52_mode(term.t);
    EXPECT_EQ(term.t.settings.ansi_mode, 0);
    // The two settings use different codes: VT52 is ansi_mode 0 with mode_code 2, and ANSI is
    // ansi_mode 1 with mode_code 0.
    EXPECT_EQ(term.t.settings.mode_code, 2);
    // The pointers are compared by address, so they must refer to the shared table itself and not
    // to a copy of it.
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::vt52_numeric_keys);
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::vt52_numeric_keys);
}

TEST(Vt52, EscLessThanReturnsToAnsiModeAndChangesNothingElse) {
    Vt52Terminal term;
    // These values are set after entering the mode, so a terminal reset hidden in ESC < would show
    // up in the checks below.
    term.t.emulator.top_margin = 4;
    term.t.emulator.g0_set = special_graphics_set;
    term.t.emulator.current_attribute = 0x70;
    term.receive("\033<");
    EXPECT_EQ(term.t.settings.ansi_mode, 1);
    EXPECT_EQ(term.t.settings.mode_code, 0);
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::ansi_numeric_keys);
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::ansi_numeric_keys);
    EXPECT_EQ(term.t.emulator.top_margin, 4);
    EXPECT_EQ(term.t.emulator.g0_set, special_graphics_set);
    EXPECT_EQ(term.t.emulator.current_attribute, 0x70);
}

TEST(Vt52, EscLessThanInAnsiModeDoesNothing) {
    TestTerminal term;
    // Leaving VT52 mode selects the numeric table. Starting from the application table makes it
    // visible if ESC < did the same in ANSI mode.
    term.t.emulator.key_table = &keyboard::ansi_application_keys;
    term.receive("\033<");
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::ansi_application_keys);
    EXPECT_EQ(term.t.settings.ansi_mode, 1);
}

TEST(Vt52, AlternateKeypadOnAndOff) {
    Vt52Terminal term;
    // Set to 1 before ESC = and again before ESC >, so that each 0 read afterwards proves a reset
    // by that very sequence.
    term.t.emulator.cursor_key_mode = 1;
    term.receive("\033=");
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::vt52_application_keys);
    EXPECT_EQ(term.t.emulator.cursor_key_mode, 0);
    // The cell at row 24, column 40 shows the keypad state and is blank again after ESC >.
    EXPECT_EQ(term.cell(24, 40).code, 0xE0);
    term.t.emulator.cursor_key_mode = 1;
    term.receive("\033>");
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::vt52_numeric_keys);
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::vt52_numeric_keys);
    EXPECT_EQ(term.t.emulator.cursor_key_mode, 0);
    EXPECT_EQ(term.cell(24, 40).code, ' ');
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0})) << "the mark keeps the cursor";
}

TEST(Vt52, ModeSwitchThroughResetModeIgnoresTheRestOfTheSequence) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    // Parameter 2 switches the mode, and the 7 after it is dropped. Were it still carried out,
    // wraparound would become 0.
    term.receive("\033[?2;7l");
    EXPECT_EQ(term.t.settings.wraparound, 1);
    EXPECT_EQ(term.t.settings.ansi_mode, 0);
    EXPECT_EQ(term.t.settings.mode_code, 2);
    // ESC [ c is still understood in VT52 mode, but the answer takes the VT52 form.
    term.receive("\033[c");
    EXPECT_EQ(term.sent(), "\033/Z");
}

struct AddressCase {
    const char* what;
    std::string coordinates;
    CursorPosition cursor;
    // GoogleTest finds this overload by argument-dependent lookup and prints the case's text in
    // place of its raw bytes.
    friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.what; }
};

class DirectCursorAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DirectCursorAddress, StopsAtTheScreenEdges) {
    const auto& c = GetParam();
    Vt52Terminal term;
    term.t.emulator.top_limit = 4; // origin mode does not offset it
    term.t.video.set_cursor(0, 10, 10);
    term.receive("\033Y" + c.coordinates);
    EXPECT_EQ(term.cursor(), c.cursor) << c.what;
    EXPECT_EQ(term.platform.beeps, 0);
}

// The row byte comes first, then the column byte, each 32 above its value: octal 045 and 110 are
// 37 and 72, so row 5 and column 40. Results past the edge are clamped: 100 and 176 give 32 and
// 94, which become 23 and 79. Line feed and carriage return lie below 32 and become 0 without
// being carried out. Octal 245 and 310 lose bit 7 first and then equal 045 and 110.
const AddressCase direct_cursor_address_cases[] = {
    {"home",                     "  ",       {0, 0}  },
    {"bottom right",             "\067\157", {23, 79}},
    {"beyond the screen",        "\100\176", {23, 79}},
    {"row 5 column 40",          "\045\110", {5, 40} },
    {"controls are coordinates", "\n\r",     {0, 0}  },
    {"bit 7 is cleared",         "\245\310", {5, 40} },
};

INSTANTIATE_TEST_SUITE_P(Vt52, DirectCursorAddress,
                         ::testing::ValuesIn(direct_cursor_address_cases));

TEST(Vt52, DirectCursorAddressCutOffBeepsPerCoordinate) {
    Vt52Terminal term;
    term.receive("\033Y");
    // Each of the two missing coordinates beeps once. The cursor moves all the same, to the
    // position that two CAN bytes give in the next test.
    EXPECT_EQ(term.platform.beeps, 2);
    EXPECT_EQ(term.cursor(), (CursorPosition{23, 65}));
}

TEST(Vt52, DirectCursorAddressTakesCancelAsACoordinate) {
    Vt52Terminal term;
    // Octal 030 is CAN, which elsewhere breaks off a sequence. Here both bytes are used up as
    // coordinates without a beep, and "x" is printed where they lead.
    term.receive("\033Y\030\030x");
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.cell(23, 65).code, 'x');
}

TEST(Vt52, GraphicsModeActsOnG0) {
    Vt52Terminal term;
    term.receive("\033Fq\033Gq");
    EXPECT_EQ(term.cell(0, 0).code, 0xC4);
    EXPECT_EQ(term.cell(0, 1).code, 'q');

    term.t.emulator.g1_set = ascii_set;
    // SO invokes G1, which holds ASCII, so ESC F changes G0 while the next "q" still prints as a
    // letter. SI brings G0 back, and the last "q" shows that the change was kept.
    term.receive("\016\033Fq\017q");
    EXPECT_EQ(term.cell(0, 2).code, 'q') << "G1 is invoked";
    EXPECT_EQ(term.cell(0, 3).code, 0xC4);
}

TEST(Vt52, LeavingGraphicsModeFollowsTheUkSetting) {
    Vt52Terminal term;
    term.t.settings.uk_charset = 1;
    // ESC G does not always return to ASCII: with the UK setting it loads uk_set, and "#" is
    // stored as 0x9C.
    term.receive("\033F\033G#");
    EXPECT_EQ(term.cell(0, 0).code, 0x9C);
    EXPECT_EQ(term.t.emulator.g0_set, uk_set);
}

// VT52 finals, each with the cursor at (10, 10) and text on rows 10 and 11.
struct FinalCase {
    const char* what;
    std::string bytes;
    CursorPosition cursor;
    std::string row10;
    std::string row11;
    friend void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.what; }
};

class Vt52Finals : public ::testing::TestWithParam<FinalCase> {};

TEST_P(Vt52Finals, ActAsInVt52Mode) {
    const auto& c = GetParam();
    Vt52Terminal term;
    // ESC Y places the texts: "*" is 42, so row 10, "+" is row 11, and the space is column 0. The
    // closing "**" puts the cursor at (10, 10), on the letter "a".
    term.receive("\033Y* 0123456789abcdef\033Y+ ghijklmnopqrstuv\033Y**");
    // All expected positions are relative to this one, so a wrong start ends the case here.
    ASSERT_EQ(term.cursor(), (CursorPosition{10, 10}));
    term.receive(c.bytes);
    EXPECT_EQ(term.cursor(), c.cursor) << c.what;
    EXPECT_EQ(term.trimmed_row(10), c.row10) << c.what;
    EXPECT_EQ(term.trimmed_row(11), c.row11) << c.what;
}

// Both erasures include the cursor's own cell, which leaves ten characters of row 10. In ESC ( B
// the "(" designates nothing and is not printed, and the B moves down. In the ANSI-only case ESC
// [H does move the cursor home; ESC 8 would bring it back to (10, 10) if ESC 7 had saved it, so
// the end at (0, 0) shows that the pair has no effect.
const FinalCase vt52_finals_cases[] = {
    {"up",                                 "\033A",   {9, 10},  "0123456789abcdef", "ghijklmnopqrstuv"},
    {"down",                               "\033B",   {11, 10}, "0123456789abcdef", "ghijklmnopqrstuv"},
    {"right",                              "\033C",   {10, 11}, "0123456789abcdef", "ghijklmnopqrstuv"},
    {"left",                               "\033D",   {10, 9},  "0123456789abcdef", "ghijklmnopqrstuv"},
    {"home",                               "\033H",   {0, 0},   "0123456789abcdef", "ghijklmnopqrstuv"},
    {"erase to end of line",               "\033K",   {10, 10}, "0123456789",       "ghijklmnopqrstuv"},
    {"erase to end of screen",             "\033J",   {10, 10}, "0123456789",       ""                },
    {"reverse line feed",                  "\033I",   {9, 10},  "0123456789abcdef", "ghijklmnopqrstuv"},
    {"designation final B is cursor down",
     "\033(B",                                        {11, 10},
     "0123456789abcdef",                                                            "ghijklmnopqrstuv"},
    {"ANSI-only finals do nothing",
     "\0337\033E\033M\033c\033[H\0338",               {0, 0},
     "0123456789abcdef",                                                            "ghijklmnopqrstuv"},
    {"control sequences work",             "\033[2J", {10, 10}, "",                 ""                },
};

INSTANTIATE_TEST_SUITE_P(Vt52, Vt52Finals, ::testing::ValuesIn(vt52_finals_cases),
                         nelmo::testing::CaseName{});

TEST(Vt52, ReverseLineFeedAtTheTopScrollsDown) {
    Vt52Terminal term;
    term.receive("top\033H\033I");
    EXPECT_EQ(term.trimmed_row(0), "");
    EXPECT_EQ(term.trimmed_row(1), "top");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0}));
}

} // namespace
} // namespace nelmo::emulation
