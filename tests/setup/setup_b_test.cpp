/*
 * Runs the SET UP B screen from scripted keys and checks the drawn page, the settings record and
 * the state of the emulator and the line after leaving. A script starts with 5 to go from SET UP A
 * to SET UP B, moves the cursor with spaces or Tab, presses a command key and normally ends with
 * ESC so that run_setup returns. The switches stand on row 23 while the cursor moves along row 22,
 * and switch_column links a switch to its column. Settings outlast a visit, so tests that call run
 * again continue from the record the last visit left.
 */
#include "core/control_flow.hpp"
#include "keyboard/key_tables.hpp"
#include "tests/setup/setup_fixture.hpp"
#include "tests/support/case_name.hpp"

#include <vector>

namespace nelmo::setup {
namespace {

constexpr const char* default_switch_row = " 1 X100 2 XX11 3 0000 4 1100 5 00XX 6 XX00 7 XX10";

// The column of switch s of group g on row 23.
int switch_column(int group, int number) {
    // A group takes seven columns: a space, its number, a space and four switches. Switch 3 of
    // group 2 is at 7 * 1 + 2 + 3 = 12, and the last one, switch 4 of group 7, is at 48.
    return 7 * (group - 1) + 2 + number;
}

// Gives only the spaces and the 6; the caller adds the leading 5 and the ESC. The spaces count
// from column 0, so two results joined in one visit would not reach the second switch.
std::string toggle(int group, int number) {
    return to_column(switch_column(group, number)) + "6";
}

using SetUpB = SetupFixture;

TEST_F(SetUpB, DrawsTheBuiltInRecordAfterStartUp) {
    run("5\033");
    const std::vector<std::pair<int, std::string>> rows = {
        {0,  "NELMO SET UP B"                                },
        {1,  "To exit press ESC"                             },
        {5,  "Menu:"                                         },
        {6,  " 5     Go To SET UP A"                         },
        {7,  " 6     Toggle Feature 1/0 at Cursor Position"  },
        {8,  " 7     Select Modem Speed"                     },
        {9,  " Shift P       Select Data/Parity Bits"        },
        {10, " Shift A       Set Answerback Message"         },
        {11, ""                                              },
        {12, "Emulating a VT102 Terminal"                    },
        {18, "     V7.X      MODEM :  COM1           PRINTER"},
        {20, " P=7N     T/R= 300    FDXA               LPT1" },
        {22, ""                                              },
        {23, default_switch_row                              },
    };
    for (const auto& [r, text] : rows)
        EXPECT_EQ(row(r), text) << "row " << r;
    // Together with the rows listed above these make up all 25 rows, so text drawn in an
    // unexpected place is noticed.
    for (const int r : {2, 3, 4, 13, 14, 15, 16, 17, 19, 21, 24})
        EXPECT_EQ(row(r), "") << r;
    // Nothing has been toggled yet, so no switch may be in reverse video (0x70).
    for (int c = 0; c < 80; ++c)
        EXPECT_EQ(cell(23, c).attribute, 0x07) << "column " << c;
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, 0}));
}

TEST_F(SetUpB, ShowsThePortFoundAtStartUp) {
    term.t.setup.com_port_digit = '2';
    run("5\033");
    EXPECT_EQ(row(18), "     V7.X      MODEM :  COM2           PRINTER");
}

TEST_F(SetUpB, SaysWhatTheCommandLineSetsOfTheLine) {
    term.platform.com1.pinned = "115200 8N1";
    run("5\033");
    EXPECT_EQ(row(20), " P=7N     T/R= 300    FDXA               LPT1") << "the stored values";
    EXPECT_EQ(row(21), " Line 115200 8N1 from the command line (stored: P= and T/R= above)");
}

TEST(SetUpBName, FollowsTheModeAndTheIdentitySwitch) {
    struct Case {
        core::Byte ansi_mode;
        core::Byte vt100_identity;
        const char* row_12;
    };
    // ansi_mode 0 gives VT52 whatever the identity switch says. The VT100 name needs ansi_mode to
    // be exactly 1 as well as the switch: a mode of 7 with the switch on still shows VT102.
    for (const Case c : {
             Case{0, 0, "Emulating a VT52  Terminal"},
             Case{0, 1, "Emulating a VT52  Terminal"},
             Case{1, 0, "Emulating a VT102 Terminal"},
             Case{1, 1, "Emulating a VT100 Terminal"},
             Case{7, 1, "Emulating a VT102 Terminal"}, // a mode byte from a foreign file
    }) {
        testing::TestTerminal term;
        term.t.settings.ansi_mode = c.ansi_mode;
        term.t.settings.vt100_identity = c.vt100_identity;
        queue_keys(term.platform.keys, "5\033");
        run_setup(term.t);
        EXPECT_EQ(term.trimmed_row(12, 1), c.row_12)
            << "ansi_mode " << int{c.ansi_mode} << ", vt100_identity " << int{c.vt100_identity};
    }
}

struct ToggleCase {
    const char* what;
    int group;
    int number;
    int beeps;
    char shown; // on row 23, in reverse video; 0 when the toggle was refused
};

const ToggleCase toggle_cases[] = {
    {"1-1 does not exist",  1, 1, 1, 0  },
    {"1-3 light screen on", 1, 3, 0, '1'},
    {"2-4 auto XON off",    2, 4, 0, '0'},
    {"3-3 new line on",     3, 3, 0, '1'},
    {"5-3 does not exist",  5, 3, 1, 0  },
    {"7-4 eight bit on",    7, 4, 0, '1'},
};

// Takes the parameter through WithParamInterface because SetupFixture is already a
// ::testing::Test; TestWithParam would bring in a second Test base.
struct SetUpBToggle : SetupFixture, ::testing::WithParamInterface<ToggleCase> {};

TEST_P(SetUpBToggle, FlipsTheSwitchBelowTheCursor) {
    const auto& c = GetParam();
    const auto before = settings.feature_switch(c.group, c.number);
    run("5" + toggle(c.group, c.number) + "\033");
    const int column = switch_column(c.group, c.number);
    EXPECT_EQ(term.platform.beeps, c.beeps);
    // Key 6 leaves the cursor where it was, whether the toggle was accepted or refused.
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, column}));
    // A refused toggle must change neither the stored value nor the attribute on the screen.
    if (c.shown == 0) {
        EXPECT_EQ(settings.feature_switch(c.group, c.number), before);
        EXPECT_EQ(cell(23, column).attribute, 0x07);
        return;
    }
    EXPECT_EQ(settings.feature_switch(c.group, c.number), c.shown - '0');
    EXPECT_EQ(cell(23, column).code, c.shown);
    EXPECT_EQ(cell(23, column).attribute, 0x70);
}

INSTANTIATE_TEST_SUITE_P(Switches, SetUpBToggle, ::testing::ValuesIn(toggle_cases),
                         testing::CaseName{});

TEST_F(SetUpB, KeySixBetweenSwitchesBeeps) {
    // Columns 0, 2, 7 and 9 are the spaces around group numbers, 49 is the first column after the
    // last switch, and 60 is well beyond it. A new terminal for each keeps the beep count at one.
    for (const int column : {0, 2, 7, 9, 49, 60}) {
        testing::TestTerminal fresh;
        queue_keys(fresh.platform.keys, setup_b_key_at(column, "6"));
        run_setup(fresh.t);
        EXPECT_EQ(fresh.platform.beeps, 1) << "column " << column;
        EXPECT_EQ(fresh.trimmed_row(23, 1), default_switch_row) << "column " << column;
    }
}

TEST_F(SetUpB, AnsiModeOffShowsVt52AndTakesEffectOnLeaving) {
    run("5" + toggle(2, 3) + "\033");
    EXPECT_EQ(cell(23, 12).code, '0');
    EXPECT_EQ(row(12), "Emulating a VT52  Terminal");
    EXPECT_EQ(settings.ansi_mode, 0);
    EXPECT_EQ(settings.mode_code, 2);
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::vt52_numeric_keys);
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::vt52_numeric_keys);
}

TEST_F(SetUpB, TheTerminalNameRedrawKeepsTheCursorColumn) {
    // The second 6 is pressed without moving again. If the redraw of row 12 shifted the cursor, it
    // would miss the switch and the first toggle would stand.
    run("5" + toggle(6, 3) + "6\033");
    EXPECT_EQ(row(12), "Emulating a VT102 Terminal") << "toggled twice";
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, switch_column(6, 3)}));
}

TEST_F(SetUpB, NewLineOnMakesReturnSendCrLf) {
    run("5" + toggle(3, 3) + "\033");
    term.type("\r");
    EXPECT_EQ(term.sent(), "\r\n");
}

TEST_F(SetUpB, TwoStopBitsFlipTheStopBitFlagAndReachTheLine) {
    // Drops the initialisations made at start-up, so that the comparison below proves that leaving
    // SET UP caused exactly one.
    term.platform.com1.initialisations.clear();
    run("5" + toggle(4, 3) + "\033");
    EXPECT_EQ(settings.two_stop_bits, 1);
    // The built-in value 0x42 (300, 7N) with the stop-bit flag 0x04 added.
    EXPECT_EQ(settings.line_parameters, 0x46);
    EXPECT_EQ(term.platform.com1.initialisations, std::vector<std::uint8_t>{0x46});
}

TEST_F(SetUpB, UkSwitchSetsBothCharacterSets) {
    run("5" + toggle(3, 1) + "\033");
    EXPECT_EQ(term.t.emulator.g0_set, emulation::uk_set);
    EXPECT_EQ(term.t.emulator.g1_set, emulation::uk_set);
    // The second visit starts with the switch on, so the same keys turn it off again.
    run("5" + toggle(3, 1) + "\033");
    EXPECT_EQ(term.t.emulator.g0_set, emulation::ascii_set);
    EXPECT_EQ(term.t.emulator.g1_set, emulation::ascii_set);
}

// The new port is stored in the record only: port_index stays 0, and the next visit still names
// COM1.
TEST_F(SetUpB, ComPortSwitchChangesNeitherTheTextNorThePortInUse) {
    run("5" + toggle(6, 4) + "\033");
    EXPECT_EQ(settings.com_port, 1);
    EXPECT_EQ(term.t.port.port_index, 0);
    run("5\033");
    EXPECT_EQ(row(18), "     V7.X      MODEM :  COM1           PRINTER");
}

TEST_F(SetUpB, SpeedStepsThroughAllEightAndWraps) {
    const std::vector<std::string> shown = {" 600", "1200", "2400", "4800",
                                            "9600", " 110", " 150", " 300"};
    // The speed is in the top three bits of line_parameters. It starts at 2 (0x40, 300), climbs to
    // 7 (0xE0, 9600) in five steps, wraps to 0 (110) and is back at 2 after the eighth. The speed
    // fills four columns from column 14, hence the leading space in " 600".
    for (const auto& text : shown) {
        run(setup_b_key_at(5, "7"));
        EXPECT_EQ(row(20).substr(14, 4), text);
        EXPECT_EQ(cell(20, 14).attribute, 0x70);
        // The key was pressed at column 5, so selecting a speed sends the cursor back to column 0.
        EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, 0}));
    }
    EXPECT_EQ(settings.line_parameters, 0x42) << "back to the start, other bits kept";
}

TEST_F(SetUpB, DataParityStepsThroughTheSixAndWraps) {
    // The codes cover data bits and parity, mask 0x1B. The rest of the byte, mask 0xE4, is speed
    // and stop bit, which each step has to leave alone.
    const std::vector<std::pair<std::string, std::uint8_t>> steps = {
        {"8O", 0x0B},
        {"8E", 0x1B},
        {"8N", 0x03},
        {"7O", 0x0A},
        {"7E", 0x1A},
        {"7N", 0x02}
    };
    settings.line_parameters = 0xE6; // 9600, two stop bits, 7N
    for (const auto& [text, code] : steps) {
        run("5P\033");
        EXPECT_EQ(row(20).substr(3, 2), text);
        EXPECT_EQ(cell(20, 3).attribute, 0x70);
        EXPECT_EQ(settings.line_parameters & 0x1B, code);
        EXPECT_EQ(settings.line_parameters & 0xE4, 0xE4) << "speed and stop bit kept";
    }
}

TEST_F(SetUpB, ValuesOnlyAForeignFileHoldsAreShownAsUnknown) {
    // 0x41 masked with 0x1B is 0x01, which matches no entry in the cycle of six, so there is no
    // position to step on from.
    settings.line_parameters = 0x40 | 0x01; // 300, 6 data bits: none of the six
    settings.local_echo = 7;
    run("5P\033");
    EXPECT_EQ(row(20).substr(3, 2), "??");
    EXPECT_EQ(settings.line_parameters, 0x41) << "Shift P changes nothing";
    EXPECT_EQ(row(23).substr(static_cast<std::size_t>(switch_column(3, 4)), 1), "?");
    run("5" + toggle(3, 4) + "\033");
    EXPECT_EQ(settings.local_echo, 0) << "any byte other than 0 toggles to 0";
}

TEST_F(SetUpB, TabMovesToTheNextSwitchGroup) {
    struct Case {
        std::string keys;
        int column;
    };
    // Tab goes to the first switch of the next group: 3, 10, 17 and so on up to 45. From group 7
    // it goes to 49, just after the last switch, and from there on it no longer moves. Eight tabs
    // from column 0 reach 49, so the ninth shows that it stays there.
    const Case cases[] = {
        {"\t",                 3 },
        {to_column(3) + "\t",  10},
        {to_column(45) + "\t", 49},
        {to_column(49) + "\t", 49},
        {to_column(60) + "\t", 60},
        {"\t\t\t\t\t\t\t\t\t", 49},
    };
    for (const auto& c : cases) {
        testing::TestTerminal fresh;
        queue_keys(fresh.platform.keys, "5" + c.keys + "\033");
        run_setup(fresh.t);
        EXPECT_EQ(fresh.cursor(1).column, c.column) << c.keys.size();
    }
}

TEST_F(SetUpB, AnswerbackEntryEndsAtTheDelimiter) {
    // The first character after Shift A becomes the delimiter, and typing it again ends the text.
    // The closing one is stored as the end mark but is not sent in the answer to ENQ.
    run("5A/OK/\033");
    EXPECT_EQ(settings.answerback_delimiter, '/');
    EXPECT_EQ(settings.answerback_text[0], 'O');
    EXPECT_EQ(settings.answerback_text[1], 'K');
    EXPECT_EQ(settings.answerback_text[2], '/');
    EXPECT_EQ(settings.answerback_text[3], '.') << "bytes after the end mark kept";
    term.receive("\005");
    EXPECT_EQ(term.sent(), "OK");
}

TEST_F(SetUpB, AnswerbackOfTwentyCharactersHasNoEndMark) {
    // The twentieth character fills the field and ends the entry by itself, so the ESC that
    // follows is already a command again.
    run("5A/abcdefghijklmnopqrst\033");
    EXPECT_EQ(std::string(settings.answerback_text.begin(), settings.answerback_text.end()),
              "abcdefghijklmnopqrst");
    EXPECT_EQ(term.platform.beeps, 0) << "ESC after the entry leaves SET UP";
    term.receive("\005");
    EXPECT_EQ(term.sent(), "abcdefghijklmnopqrst");
}

TEST_F(SetUpB, AnswerbackEntryShowsWhatIsTyped) {
    // Stop in the middle of the entry to look at row 22.
    queue_keys(term.platform.keys, "5A~F|a\010");
    // Throwing when the keys run out is the way out of run_setup here, since the entry is still
    // waiting for its next character.
    term.platform.on_starved = [] { throw platform::VirtualStarved{}; };
    EXPECT_THROW(run_setup(term.t), platform::VirtualStarved);
    // F1 was not taken as the delimiter, so "|" became it. Backspace does not erase: it is drawn
    // in column 5 as character 4 but stored as 0x08.
    EXPECT_EQ(row(22), "A= |a\004");
    EXPECT_EQ(cell(22, 0).attribute, 0xF0);
    EXPECT_EQ(cell(22, 2).attribute, 0xF0);
    EXPECT_EQ(cell(22, 3).attribute, 0x70);
    EXPECT_EQ(cell(22, 5).attribute, 0x70);
    EXPECT_EQ(term.platform.beeps, 1) << "F1 refused";
    EXPECT_EQ(settings.answerback_text[1], 0x08) << "Backspace is stored as a character";
}

TEST_F(SetUpB, KeyFiveGoesBackToSetUpAAndLowerCaseBeeps) {
    // The lower-case p and a beep once each and leave SET UP B running, so the second 5 still
    // switches to SET UP A.
    run("5pa5\033");
    EXPECT_EQ(row(0), "NELMO SET UP A");
    EXPECT_EQ(term.platform.beeps, 2);
}

} // namespace
} // namespace nelmo::setup
