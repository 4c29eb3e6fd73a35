/*
 * Drives the SET UP A screen through scripted keys and checks what it draws, what it changes in
 * the settings, and what reaches the terminal when it is left. A test passes a key string to run,
 * then reads the SET UP page, the settings, the simulated disk and the emulator state. SET UP
 * starts with its cursor on row 22, the tab line, at column 0. Most scripts end in ESC (octal
 * 033), since the screen keeps reading keys until one of them leaves it. In the key strings a
 * tilde and the character after it stand for one special key.
 */
#include "core/control_flow.hpp"
#include "keyboard/key_tables.hpp"
#include "tests/setup/setup_fixture.hpp"
#include "tests/support/case_name.hpp"

#include <vector>

namespace nelmo::setup {
namespace {

// Builds row 22 as the default tab stops show it: a T at columns 8, 16 and so on up to 72. The
// blanks after the last T are cut, because the expected rows carry no trailing blanks, so the
// result is 73 characters long.
std::string default_tab_line() {
    std::string line(80, ' ');
    for (int c = 8; c < 80; c += 8)
        line[static_cast<std::size_t>(c)] = 'T';
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

using SetUpA = SetupFixture;

TEST_F(SetUpA, DrawsItsScreenOnPageOne) {
    // Puts the terminal's own cursor somewhere other than its home position, so that the check at
    // the end can tell a restored cursor from a reset one.
    term.t.video.set_cursor(0, 5, 9);
    run("\033");
    const std::vector<std::string> rows = {
        "NELMO SET UP A",
        "To exit press ESC",
        "",
        "",
        "",
        "Menu:",
        " 0     Reset and Return To Emulator",
        " 2     Set/Clear Tab At Cursor Position",
        " 3     Clear All Tabs",
        " 5     Go To SET UP B",
        " Shift S       Store SET UP Data Into USER MEMORY",
        " Shift R       Reset (Read SET UP Data From USER MEMORY)",
        " Shift D       Select General Default",
        " Shift T       Select Tab Default",
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(row(static_cast<int>(r)), rows[r]) << "row " << r;
    }
    for (int r = 14; r <= 21; ++r)
        EXPECT_EQ(row(r), "") << "row " << r;
    EXPECT_EQ(row(22), default_tab_line());
    EXPECT_EQ(cell(22, 8).attribute, 0x07);
    EXPECT_EQ(row(23),
              "12345678901234567890123456789012345678901234567890123456789012345678901234567890");
    for (int c = 0; c < 80; ++c) {
        // The ruler's attribute changes every ten columns: 0 to 9 are normal, 10 to 19 reversed,
        // 20 to 29 normal again.
        EXPECT_EQ(cell(23, c).attribute, (c / 10) % 2 == 0 ? 0x07 : 0x70) << "ruler column " << c;
    }
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, 0}));
    // By now SET UP has been left, so the terminal's page 0 must be the visible one, while the SET
    // UP page keeps its contents for the checks above.
    EXPECT_EQ(term.t.video.visible_page(), 0);
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{5, 9})) << "terminal cursor back";
}

struct KeyCase {
    const char* what;
    std::string keys;
    int column; // cursor column on row 22 when SET UP is left
    int beeps;
    std::string tab_line; // row 22 as left, without trailing blanks
};

// Builds row 22 with a T at each given column, which must lie between 0 and 79. With no columns
// the search finds nothing and returns npos; adding 1 wraps that to 0, so the whole line is erased
// and the result is empty.
std::string stops_at(std::initializer_list<int> columns) {
    std::string line(80, ' ');
    for (const int c : columns)
        line[static_cast<std::size_t>(c)] = 'T';
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Each case starts at column 0 with the default stops. Nine tabs reach the last stop at 72, the
// tenth goes on to the right edge at 79, and an eleventh stays there without a beep, whereas a
// space at 79 does beep. Beeps are counted per key: "x9~F~U" is four keys, so four beeps.
const KeyCase key_cases[] = {
    {"tab goes to the next stop", "\t",                    8,              0,                                  default_tab_line()                                                                         },
    {"tab at 72 goes to 79",      std::string(10,          '\t'),          79,                                 0,                                                                                           default_tab_line()},
    {"tab at 79 does nothing",                           std::string(11,                           '\t'), 79,    0,                                                                                             default_tab_line()},
    {"space moves right",         "  ",                                2,                            0,                                                  default_tab_line()                },
    {"right arrow moves right",         "~R~R~R",                                3,                      0,default_tab_line()                                 },
    {"left arrow moves left",         "  ~L",                                1,                        0,                                                      default_tab_line()                                                                               },
    {"left at column 0 beeps",         "~L",                                0,                       1,default_tab_line()},
    {"right at column 79 beeps",         std::string(10,                                '\t') + " ",                     79,                                          1,                                                                                                                        default_tab_line()},
    {"return goes to column 0",                          "\t\t\r",                               0,                                             0,              default_tab_line()},
    {"2 sets a stop",                          to_column(3) + "2",                               3, 0,        stops_at({3, 8, 16, 24, 32, 40, 48, 56, 64, 72})                                                                                                       },
    {"2 clears a stop",                          "\t2", 8,               0,                          stops_at({16, 24, 32, 40, 48, 56, 64, 72})},
    {"3 clears all stops",                          "\t3",       0,       0,""                                                                          },
    {"T brings the default stops back",                          "3T",                                               0,                                                       0,                                                             default_tab_line()                                                },
    {"lower-case letters beep",                          "sdrt",                               0,4,default_tab_line()},
    {"unknown and function keys beep",                          "x9~F~U",                               0,                                                       4,                                                                                                                      default_tab_line()                                                                                                                                                                                                                               },
};

struct SetUpAKeys : SetupFixture, ::testing::WithParamInterface<KeyCase> {};

TEST_P(SetUpAKeys, MoveTheCursorAndEditTheTabLine) {
    const auto& c = GetParam();
    // The ESC added here ends SET UP; the keys of a case do not leave it by themselves.
    run(c.keys + "\033");
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, c.column}));
    EXPECT_EQ(term.platform.beeps, c.beeps);
    EXPECT_EQ(row(22), c.tab_line);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetUpAKeys, ::testing::ValuesIn(key_cases), testing::CaseName{});

// Key 2 draws the changed cell in reverse video (0x70), whether it set or cleared the stop.
// Entering SET UP again redraws the row in normal video (0x07).
TEST_F(SetUpA, KeyTwoWritesReverseAndTheRedrawShowsNormal) {
    run(to_column(3) + "2" + "\033");
    EXPECT_EQ(cell(22, 3).code, 'T');
    EXPECT_EQ(cell(22, 3).attribute, 0x70);
    EXPECT_EQ(settings.tab_stops[3], 0xFF);
    run("\033");
    EXPECT_EQ(cell(22, 3).attribute, 0x07);

    // The tab now stops at column 3, because the first run set a stop there, so key 2 clears that
    // same stop.
    run("\t2\033");
    EXPECT_EQ(cell(22, 3).code, ' ');
    EXPECT_EQ(cell(22, 3).attribute, 0x70);
    EXPECT_EQ(settings.tab_stops[3], 0);
}

// The display takes a non-zero byte as a stop, but key 2 does not clear 0x01: it raises it to
// 0xFF. It would take a second press to clear the stop.
TEST_F(SetUpA, AnyNonZeroByteShowsAStopAndKeyTwoMakesItAFullStop) {
    settings.tab_stops[5] = 0x01;
    run(to_column(5) + "2\033");
    EXPECT_EQ(settings.tab_stops[5], 0xFF);
    EXPECT_EQ(cell(22, 5).code, 'T');
}

TEST_F(SetUpA, LeavingWithCtrlF1AsWithEscape) {
    run("~1");
    EXPECT_EQ(term.t.video.visible_page(), 0);
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST_F(SetUpA, ShiftSStoresTheRecordAndRedrawsTheTabLine) {
    // No stops are left when S is pressed, so the stored byte for column 8, normally a stop, must
    // be 0.
    run("3S\033");
    const auto& files = term.platform.disk.files;
    // An assertion, since at() below would throw if the file were missing.
    ASSERT_TRUE(files.contains(R"(C:\PARAMS.DAT)"));
    const auto& file = files.at(R"(C:\PARAMS.DAT)");
    ASSERT_EQ(file.size(), core::settings_size);
    EXPECT_EQ(file[0x4E + 8], 0) << "tabs as cleared before the store";
    EXPECT_EQ(file[0xA1], 0x85);
    EXPECT_EQ(file[0xA2], 0x0D);
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST_F(SetUpA, AStoreThatSavesNothingSaysSo) {
    term.platform.disk.fail_create = true;
    run("S\033");
    EXPECT_FALSE(term.platform.disk.files.contains(R"(C:\PARAMS.DAT)"));
    EXPECT_EQ(row(20), "SET UP Data Not Stored: Disk Directory Full");
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(setup_cursor(), (platform::CursorPosition{22, 0}));

    // The terminal and its disk are the same as before; only the failure is switched off, so the
    // second store can succeed and the message has to go.
    term.platform.disk.fail_create = false;
    run("S\033");
    EXPECT_EQ(row(20), "") << "a later store that works clears the message";
}

TEST_F(SetUpA, ShiftRRecallsTheStoredRecord) {
    run("S\033");
    // Changes the settings in memory after the store, so that the old values can only come back
    // from the file.
    settings.tab_stops.fill(0);
    settings.local_echo = 1;
    run("R\033");
    EXPECT_EQ(settings.local_echo, 0);
    EXPECT_EQ(row(22), default_tab_line());
}

TEST_F(SetUpA, KeyZeroWithTheFileMissingPromptsAndF1LeavesTheRecord) {
    const core::SettingsRecord before = settings;
    // There is no ESC here: key 0 leaves SET UP by itself once the prompt is answered. The missing
    // file brings up the prompt on row 22 and F1 cancels it; the empty key queue at the end shows
    // that both keys were used.
    run("0~F");
    EXPECT_EQ(row(22), "Can't find PARAMS.DAT. F1 to cancel, space to try again.");
    // Compares the stored form of the stop at column 8, which would differ if the failed read had
    // altered the tab stops.
    EXPECT_EQ(core::settings_image(settings)[0x4E + 8], core::settings_image(before)[0x4E + 8]);
    EXPECT_EQ(term.t.video.visible_page(), 0) << "SET UP left";
    EXPECT_TRUE(term.platform.keys.keys.empty());
}

TEST_F(SetUpA, GeneralDefaultReachesTheTerminalOnLeaving) {
    // Sets up a light screen with matching emulator attributes and other line parameters, so that
    // each value checked below has to change when the defaults are applied on leaving.
    settings.screen_light = 1;
    settings.cursor_block = 1;
    settings.line_parameters = 0xE3;
    term.t.emulator.current_attribute = 0x70;
    term.t.emulator.base_attribute = 0x70;
    term.t.emulator.reverse_attribute = 0x07;
    // Forgets the initialisations made so far; the list at the end must then hold exactly the one
    // made on leaving.
    term.platform.com1.initialisations.clear();
    run("D\033");
    EXPECT_EQ(settings.screen_light, 0);
    EXPECT_EQ(term.t.emulator.base_attribute, 0x07);
    EXPECT_EQ(term.t.emulator.current_attribute, 0x07);
    EXPECT_EQ(term.t.emulator.reverse_attribute, 0x70);
    EXPECT_EQ(term.t.video.cursor_shape(), 0x0607);
    EXPECT_EQ(term.platform.com1.initialisations, std::vector<std::uint8_t>{0x42});
}

TEST_F(SetUpA, LeavingWithoutChangesKeepsScreenAndLineButResetsTheKeypad) {
    // ESC = switches the keypad to application mode, which the assertion below confirms before SET
    // UP is entered.
    term.receive("hello\033=");
    ASSERT_EQ(term.t.emulator.key_table, &keyboard::ansi_application_keys);
    term.platform.com1.initialisations.clear();
    run("\033");
    EXPECT_EQ(term.trimmed_row(0), "hello");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 5}));
    EXPECT_EQ(term.t.emulator.key_table, &keyboard::ansi_numeric_keys);
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::ansi_numeric_keys);
    EXPECT_EQ(term.cell(24, 40).code, ' ') << "status line drawn afresh without the keypad mark";
    EXPECT_EQ(term.row(24).substr(0, 13), "ON LINE  V7.0");
    // The line parameters did not change, so leaving must not initialise the port again.
    EXPECT_TRUE(term.platform.com1.initialisations.empty());
}

TEST_F(SetUpA, ALightScreenChosenInSetUpRepaintsTheTerminal) {
    term.receive("ab");
    // Column 5 on row 23 is switch 3 of group 1, the light screen.
    run(setup_b_key_at(5, "6"));
    ASSERT_EQ(settings.screen_light, 1);
    EXPECT_EQ(term.t.emulator.current_attribute, 0x70);
    EXPECT_EQ(term.t.emulator.reverse_attribute, 0x07);
    // The mask 0x77 ignores bits 3 and 7 of the attribute and compares only the foreground and
    // background colours.
    EXPECT_EQ(term.cell(0, 0).attribute & 0x77, 0x70);
}

TEST_F(SetUpA, OnAMonochromeDisplayLeavingClearsTheScreen) {
    // With page 0 as the SET UP page, the menu is drawn over the terminal's own text, which cannot
    // be brought back afterwards. Leaving therefore has to clear the screen and home the cursor,
    // and row 22 must not keep the tab line.
    term.t.setup.setup_page = 0;
    term.receive("hello");
    run("\033");
    EXPECT_EQ(term.trimmed_row(0), "");
    EXPECT_EQ(term.trimmed_row(22), "");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 0}));
    EXPECT_EQ(term.row(24).substr(0, 13), "ON LINE  V7.0");
}

TEST_F(SetUpA, BytesReceivedMeanwhileAreShownAfterLeaving) {
    term.platform.com1.inject("typed while away");
    run("\033");
    // SET UP does not show the waiting bytes; they appear only once the terminal itself runs.
    EXPECT_EQ(term.trimmed_row(0), "");
    term.run();
    EXPECT_EQ(term.trimmed_row(0), "typed while away");
}

TEST_F(SetUpA, CtrlCEndsTheProgram) {
    EXPECT_THROW(run("  \003"), core::ProgramEnd);
    // The exception passes through SET UP, yet the terminal's page must be visible again
    // afterwards.
    EXPECT_EQ(term.t.video.visible_page(), 0);
}

} // namespace
} // namespace nelmo::setup
