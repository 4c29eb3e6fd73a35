/*
 * Checks cursor movement, erasing, line and character editing, the scrolling region and save and
 * restore by feeding escape sequences to a test terminal, then reading back its cursor and cells.
 * Two table-driven suites carry much of the work: one starts from a full patterned screen and
 * predicts all 24 rows, the other starts from a fixed 80-column line in row 0. Both place the
 * cursor directly before sending the bytes, and they do so last, because filling the screen or
 * typing text moves it. The single tests that follow look at margins, fill attributes and saved
 * state, which a comparison of text alone would not show.
 */
#include "emulation/cursor.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nelmo::emulation {
namespace {

using platform::Cell;
using platform::CursorPosition;
using testing::TestTerminal;

// Every row r holds "rNN" followed by its letter to column 79, so moved and blanked rows show.
std::string row_pattern(int row) {
    // Two separate digits keep the label three characters wide, so the letters start at column 3
    // in all rows. Row 5 becomes "r05" followed by 77 times 'F', and row 23 becomes "r23" followed
    // by 'X'.
    std::string text = "r" + std::to_string(row / 10) + std::to_string(row % 10);
    text.resize(80, static_cast<char>('A' + row));
    return text;
}

// Writes the pattern cell by cell, placing the cursor before each write. The cursor is therefore
// no longer where it was, and a test has to set its own starting position after this call. The
// cells all get attribute 0x07, which lets a test recognise blanks that were filled with something
// else.
void fill_screen(TestTerminal& term) {
    for (int row = 0; row < 24; ++row) {
        const std::string text = row_pattern(row);
        for (int column = 0; column < 80; ++column) {
            term.t.video.set_cursor(0, row, column);
            term.t.video.write_cells(0, static_cast<std::uint8_t>(text[column]), 0x07);
        }
    }
}

// How a row looks afterwards: the pattern of a row (moved there), blank, or blank over a range
// of columns of the row's own pattern.
struct RowLook {
    // The row on the screen that is checked, counted from 0. It differs from pattern_of when the
    // text has moved: {8, 6} means that screen row 8 now shows what row 6 held at the start.
    int row;
    int pattern_of; // -1: blank
    // Both ends are inclusive. The defaults 0 and -1 describe an empty range, so a look with two
    // values blanks nothing. {21, 21, 10, 79} keeps columns 0 to 9 of row 21 and blanks the other
    // 70.
    int blank_from = 0;
    int blank_to = -1;
};

// Starts from 80 spaces or from the pattern of the source row, then blanks the given columns on
// top. The result is always 80 characters long, as it is compared with the untrimmed row of the
// screen.
std::string expected_row(const RowLook& look) {
    std::string text = look.pattern_of < 0 ? std::string(80, ' ') : row_pattern(look.pattern_of);
    // With the default range the condition 0 <= -1 fails at once and the text stays whole.
    for (int column = look.blank_from; column <= look.blank_to; ++column)
        text[column] = ' ';
    return text;
}

// State placed in the terminal before the bytes arrive. The defaults give a region over all 24
// rows and no raised top limit. Rows are counted from 0 and the bottom margin belongs to the
// region. The cases name these fields with designated initializers, which C++ requires in the
// order of declaration, so reordering the fields breaks the table.
struct Setup {
    int top_margin = 0;
    int bottom_margin = 23;
    // The first row that upward moves and erasing may reach, kept apart from top_margin because
    // the two can differ: a case may raise the limit while the region still starts at row 0.
    int top_limit = 0;
    CursorPosition cursor{};
};

// One row of the table below. The entries are filled by position, so a new field belongs at the
// end or needs a change in all of them. GoogleTest finds PrintTo by argument-dependent lookup and
// prints the label of a failing case instead of its raw contents.
struct ScreenCase {
    const char* what;
    Setup setup;
    std::string bytes;
    CursorPosition cursor;
    std::vector<RowLook> rows; // rows not listed are left as they were
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.what; }
};

class ScreenFunctions : public ::testing::TestWithParam<ScreenCase> {};

// Runs one case: fill the screen, set margins, limit and cursor, send the bytes, then compare the
// cursor and all 24 rows. The margins are stored directly and not sent as DECSTBM, since that
// sequence also homes the cursor and would tie the other cases to its behaviour.
TEST_P(ScreenFunctions, MoveTheCursorAndTheText) {
    const auto& c = GetParam();
    TestTerminal term;
    fill_screen(term);
    auto& e = term.t.emulator;
    e.top_margin = static_cast<std::uint8_t>(c.setup.top_margin);
    e.bottom_margin = static_cast<std::uint8_t>(c.setup.bottom_margin);
    e.top_limit = static_cast<std::uint8_t>(c.setup.top_limit);
    // Has to come after fill_screen, which leaves the cursor elsewhere.
    term.t.video.set_cursor(0, c.setup.cursor.row, c.setup.cursor.column);
    term.receive(c.bytes);
    EXPECT_EQ(term.cursor(), c.cursor);
    // Marks the rows that the case describes, so that the second loop can hold the others to their
    // original pattern. A sequence that damages a row nobody thought of listing fails there.
    std::vector<bool> listed(24, false);
    for (const auto& look : c.rows) {
        EXPECT_EQ(term.row(look.row), expected_row(look)) << "row " << look.row;
        listed[look.row] = true;
    }
    for (int row = 0; row < 24; ++row) {
        if (!listed[row]) {
            EXPECT_EQ(term.row(row), row_pattern(row)) << "row " << row;
        }
    }
    // None of these sequences may ring the bell, not even the ones that are ignored or stopped at
    // a limit.
    EXPECT_EQ(term.platform.beeps, 0);
}

// Lets a table entry such as {22, blank} read as a blank row: the value lands in pattern_of, where
// expected_row takes a negative number as 80 spaces.
constexpr int blank = -1;

// Positions in the setup and the result count from 0, while parameters in the sequences count from
// 1, so "\033[3;7f" ends at {2, 6}. In the IL 2 case the region is rows 4 to 9 with the cursor on
// row 6: old rows 6 and 7 move to 8 and 9, rows 6 and 7 become blank, and old rows 8 and 9 are
// lost. DL 2 is the reverse, with blanks entering at rows 8 and 9. Row 10 and below must stay in
// place both times, which the check of unlisted rows proves.
const ScreenCase screen_functions_cases[] = {
  // Cursor moves stop at their limits.
    {"CUF 999 stops at column 79",                           {.cursor = {5, 5}},                      "\033[999C",   {5, 79},  {}                        },
    {"CUB 200 stops at column 0",                            {.cursor = {5, 5}},                      "\033[200D",   {5, 0},   {}                        },
    {"CUU 0 is 1",                                           {.cursor = {5, 5}},                      "\033[0A",     {4, 5},   {}                        },
    {"CUU stops at the top limit",                           {.top_limit = 4, .cursor = {6, 1}},      "\033[9A",     {4, 1},   {}                        },
    {"CUU above the top limit moves down to it",
     {.top_limit = 4, .cursor = {0, 0}},
     "\033[A",                                                                                                       {4, 0},
     {}                                                                                                                                                  },
    {"CUD passes the bottom margin",
     {.bottom_margin = 9, .cursor = {5, 2}},
     "\033[10B",                                                                                                     {15, 2},
     {}                                                                                                                                                  },
    {"CUD stops at row 23",                                  {.cursor = {20, 2}},                     "\033[255B",   {23, 2},  {}                        },
    {"CUP ignores the origin",
     {.top_margin = 4, .top_limit = 4, .cursor = {9, 9}},
     "\033[1;1H",                                                                                                    {0, 0},
     {}                                                                                                                                                  },
    {"CUP stops at the screen edge",                         {},                                      "\033[24;99H", {23, 79}, {}                        },
    {"CUP row beyond the screen",                            {},                                      "\033[30;1H",  {23, 0},  {}                        },
    {"HVP is CUP",                                           {},                                      "\033[3;7f",   {2, 6},   {}                        },
 // Erase in display and in line.
    {"ED 0 from the cursor to the bottom limit",
     {.cursor = {21, 10}},
     "\033[J",                                                                                                       {21, 10},
     {{21, 21, 10, 79}, {22, blank}, {23, blank}}                                                                                                        },
    {"ED 1 on row 1",                                        {.cursor = {1, 4}},                      "\033[1J",     {1, 4},   {{0, blank}, {1, 1, 0, 4}}},
    {"ED 1 on row 0 blanks up to the cursor",
     {.cursor = {0, 4}},
     "\033[1J",                                                                                                      {0, 4},
     {{0, 0, 0, 4}}                                                                                                                                      },
    {"ED 1 starts at the top limit",
     {.top_margin = 2, .top_limit = 2, .cursor = {3, 0}},
     "\033[1J",                                                                                                      {3, 0},
     {{2, blank}, {3, 3, 0, 0}}                                                                                                                          },
    {"ED 3 acts as ED 2 and leaves the cursor",
     {.cursor = {7, 7}},
     "\033[3J",                                                                                                      {7, 7},
     {{0, blank},  {1, blank},  {2, blank},  {3, blank},  {4, blank},  {5, blank},
      {6, blank},  {7, blank},  {8, blank},  {9, blank},  {10, blank}, {11, blank},
      {12, blank}, {13, blank}, {14, blank}, {15, blank}, {16, blank}, {17, blank},
      {18, blank}, {19, blank}, {20, blank}, {21, blank}, {22, blank}, {23, blank}}                                                                      },
    {"EL 0",                                                 {.cursor = {3, 5}},                      "\033[K",      {3, 5},   {{3, 3, 5, 79}}           },
    {"EL 1",                                                 {.cursor = {3, 5}},                      "\033[1K",     {3, 5},   {{3, 3, 0, 5}}            },
    {"EL 9 is the whole line",                               {.cursor = {3, 5}},                      "\033[9K",     {3, 5},   {{3, blank}}              },
 // Insert and delete lines act only inside the region.
    {"IL outside the region",                                {.bottom_margin = 9, .cursor = {12, 3}}, "\033[L",      {12, 3},  {}                        },
    {"IL 30 on row 20 blanks to the bottom",
     {.cursor = {20, 3}},
     "\033[30L",                                                                                                     {20, 3},
     {{20, blank}, {21, blank}, {22, blank}, {23, blank}}                                                                                                },
    {"IL 2 inside the region",
     {.top_margin = 4, .bottom_margin = 9, .cursor = {6, 3}},
     "\033[2L",                                                                                                      {6, 3},
     {{6, blank}, {7, blank}, {8, 6}, {9, 7}}                                                                                                            },
    {"DL 2 inside the region",
     {.top_margin = 4, .bottom_margin = 9, .cursor = {6, 3}},
     "\033[2M",                                                                                                      {6, 3},
     {{6, 8}, {7, 9}, {8, blank}, {9, blank}}                                                                                                            },
    {"DL above the region",
     {.top_margin = 4, .bottom_margin = 9, .cursor = {2, 0}},
     "\033[M",                                                                                                       {2, 0},
     {}                                                                                                                                                  },
 // Index, next line and reverse index scroll the region at its edges.
    {"IND below the region scrolls it and keeps the cursor",
     {.top_margin = 4, .bottom_margin = 9, .cursor = {15, 6}},
     "\033D",                                                                                                        {15, 6},
     {{4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, blank}}                                                                                                },
    {"LF below the region moves on",
     {.top_margin = 4, .bottom_margin = 9, .cursor = {15, 6}},
     "\n",                                                                                                           {16, 6},
     {}                                                                                                                                                  },
    {"IND inside the region moves down",
     {.bottom_margin = 9, .cursor = {5, 6}},
     "\033D",                                                                                                        {6, 6},
     {}                                                                                                                                                  },
    {"NEL at the bottom margin",
     {.top_margin = 20, .cursor = {23, 6}},
     "\033E",                                                                                                        {23, 0},
     {{20, 21}, {21, 22}, {22, 23}, {23, blank}}                                                                                                         },
    {"NEL inside",                                           {.cursor = {3, 6}},                      "\033E",       {4, 0},   {}                        },
    {"RI at the top margin scrolls the region down",
     {.top_margin = 4, .bottom_margin = 6, .cursor = {4, 2}},
     "\033M",                                                                                                        {4, 2},
     {{4, blank}, {5, 4}, {6, 5}}                                                                                                                        },
    {"RI above the region scrolls it",
     {.top_margin = 4, .bottom_margin = 6, .cursor = {1, 2}},
     "\033M",                                                                                                        {1, 2},
     {{4, blank}, {5, 4}, {6, 5}}                                                                                                                        },
    {"RI inside moves up",                                   {.cursor = {3, 2}},                      "\033M",       {2, 2},   {}                        },
 // Scrolling region.
    {"DECSTBM homes to the top limit",                       {.cursor = {9, 9}},                      "\033[5;10r",  {0, 0},   {}                        },
    {"DECSTBM in origin mode homes to the earlier top",
     {.top_margin = 2, .top_limit = 2, .cursor = {9, 9}},
     "\033[5;10r",                                                                                                   {2, 0},
     {}                                                                                                                                                  },
    {"DECSTBM beyond the screen is ignored",                 {.cursor = {9, 9}},                      "\033[5;25r",  {9, 9},   {}                        },
    {"DECSTBM of one row is kept: LF there blanks the row",
     {.cursor = {9, 9}},
     "\033[5;5r\033[5;3H\n",                                                                                         {4, 2},
     {{4, blank}}                                                                                                                                        },
    {"DECSTBM upside down is ignored",                       {.cursor = {9, 9}},                      "\033[10;5r",  {9, 9},   {}                        }
};

// CaseName supplies the last part of the test names. GoogleTest requires these to be unique within
// one instantiation, so two cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cursor, ScreenFunctions, ::testing::ValuesIn(screen_functions_cases),
                         nelmo::testing::CaseName{});

// Reads the margins themselves, because the screen would not reveal them until something scrolls.
// The parameters 5 and 10 are stored as 4 and 9.
TEST(Cursor, DecstbmDefaultsToTheWholeScreen) {
    TestTerminal term;
    term.receive("\033[5;10r");
    EXPECT_EQ(term.t.emulator.top_margin, 4);
    EXPECT_EQ(term.t.emulator.bottom_margin, 9);
    // Sent while the region is still rows 4 to 9, so the values 0 and 23 can only come from this
    // sequence and not from the initial state.
    term.receive("\033[r");
    EXPECT_EQ(term.t.emulator.top_margin, 0);
    EXPECT_EQ(term.t.emulator.bottom_margin, 23);
    // Three requests that must leave the full region standing: a bottom of 25 on a screen of 24
    // rows, two zeros, and a top of 30 with no bottom given. The region is already 0 to 23 here,
    // so a margin taken over from any of them would show.
    term.receive("\033[20;25r\033[0;0r\033[30r");
    EXPECT_EQ(term.t.emulator.top_margin, 0);
    EXPECT_EQ(term.t.emulator.bottom_margin, 23);
}

// Separates the blank attribute from the current one. The current attribute and the filled cells
// are both 0x07, while a light screen blanks with 0x70, so finding 0x70 proves which of the two
// was used.
TEST(Cursor, ScrollAndEraseFillWithTheBlankAttribute) {
    TestTerminal term;
    term.t.settings.screen_light = 1;
    term.t.emulator.current_attribute = 0x07;
    fill_screen(term);
    term.t.video.set_cursor(0, 10, 40);
    // Three ways of producing blanks in one go, with the cursor staying at row 10, column 40.
    // Deleting a line brings in row 23, erasing to the end of the line covers columns 40 to 79 of
    // row 10, and erasing to the start of the screen covers row 0. Each of the three checks below
    // looks at one of these areas.
    term.receive("\033[M\033[K\033[1J");
    EXPECT_EQ(term.cell(10, 79).attribute, 0x70);
    EXPECT_EQ(term.cell(23, 0).attribute, 0x70);
    EXPECT_EQ(term.cell(0, 0).attribute, 0x70);
}

// Insert line differs from delete line in the source of its fill: the new row takes the attribute
// of the cell under the cursor, here 0x1E, and not the blank attribute.
TEST(Cursor, InsertLineFillsWithTheAttributeUnderTheCursor) {
    TestTerminal term;
    term.t.video.set_cursor(0, 5, 3);
    // The cursor is not placed again after this write. The test relies on it still standing on the
    // 'x', as that cell supplies the fill.
    term.t.video.write_cells(0, 'x', 0x1E);
    term.receive("\033[L");
    // Column 0 was never written with 0x1E, so the attribute has spread over the new row, while
    // the 'x' moved down one row with its own attribute intact.
    EXPECT_EQ(term.cell(5, 0), (Cell{' ', 0x1E}));
    EXPECT_EQ(term.cell(6, 3), (Cell{'x', 0x1E}));
}

// One edit of the fixed line that the test types into row 0. The column is where the cursor stands
// before the bytes are sent, and the expected cursor shows that these edits leave it there.
struct LineEditCase {
    const char* what;
    int column;
    std::string bytes;
    std::string row; // row 0 afterwards, trimmed
    CursorPosition cursor;
    friend void PrintTo(const LineEditCase& c, std::ostream* os) { *os << c.what; }
};

class CharacterEditing : public ::testing::TestWithParam<LineEditCase> {};

// Types a full line, moves the cursor back to the column of the case, sends the edit and compares
// the text and the cursor.
TEST_P(CharacterEditing, MovesTheRestOfTheLine) {
    const auto& c = GetParam();
    TestTerminal term;
    // Ten digits, 67 dots and "xyz" make exactly 80 characters, with 'x' in column 77 and 'z' in
    // column 79. The distinct ends show which characters fall off or move in at the right edge.
    term.receive("0123456789" + std::string(67, '.') + "xyz");
    term.t.video.set_cursor(0, 0, c.column);
    term.receive(c.bytes);
    std::string row = term.row(0);
    // For a row of spaces find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // string is erased and no special case is needed.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(term.cursor(), c.cursor);
}

// Inserting 2 at column 2 pushes 'x' from column 77 to 79 and drops 'y' and 'z'. At column 77
// three columns remain: inserting 2 still leaves room for 'x' in column 79, while a count of 4
// exceeds the space and just clears the rest of the line. Deleting 3 there clears the same
// columns.
const LineEditCase character_editing_cases[] = {
    {"ICH 2 at column 2",                  2,  "\033[2@", "01  23456789" + std::string(67, '.') + "x",   {0, 2} },
    {"ICH 4 at column 77 is EL",           77, "\033[4@", "0123456789" + std::string(67,   '.'),         {0, 77}},
    {"ICH 2 at column 77 keeps column 77",
     77,                                       "\033[2@",
     "0123456789" + std::string(67,                                                        '.') + "  x",
     {0, 77}                                                                                                    },
    {"DCH 2 at column 2",                  2,  "\033[2P", "01456789" + std::string(67,     '.') + "xyz", {0, 2} },
    {"DCH 3 at column 77 is EL",           77, "\033[3P", "0123456789" + std::string(67,   '.'),         {0, 77}},
    {"DCH 0 is 1",                         0,  "\033[0P", "123456789" + std::string(67,    '.') + "xyz", {0, 0} }
};

INSTANTIATE_TEST_SUITE_P(Cursor, CharacterEditing, ::testing::ValuesIn(character_editing_cases),
                         nelmo::testing::CaseName{});

// Insert and delete take their fill attribute from different cells: insert from the cell under the
// cursor, delete from column 79. The current attribute is set to 0x07, which neither may use.
TEST(Cursor, CharacterEditingTakesItsFillFromTheScreen) {
    TestTerminal term;
    term.t.emulator.current_attribute = 0x70;
    term.receive("ab");
    term.t.video.set_cursor(0, 0, 78);
    term.t.video.write_cells(0, 'z', 0x0F);
    term.t.emulator.current_attribute = 0x07;
    term.t.video.set_cursor(0, 0, 0);
    // Inserts one blank at column 0 with that cell's 0x70 and shifts the rest right, which carries
    // the 'z' with 0x0F from column 78 to 79. The delete below depends on this shift for its fill.
    term.receive("\033[@");
    EXPECT_EQ(term.cell(0, 0), (Cell{' ', 0x70}));
    EXPECT_EQ(term.cell(0, 1), (Cell{'a', 0x70}));
    // Removing three characters opens columns 77 to 79. The 'z' itself moves to column 76, and its
    // attribute 0x0F fills the gap.
    term.receive("\033[3P");
    EXPECT_EQ(term.cell(0, 77), (Cell{' ', 0x0F})) << "the attribute at column 79";
}

// Goes through restore with nothing saved, restore after a save, and a second restore from the
// same save. The order matters, since the first part needs a terminal on which nothing has been
// saved yet.
TEST(Cursor, SaveAndRestore) {
    TestTerminal term;
    auto& e = term.t.emulator;
    term.receive("\0338");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0})) << "nothing saved: home";
    e.top_limit = 3;
    term.t.video.set_cursor(0, 9, 9);
    term.receive("\0338");
    EXPECT_EQ(term.cursor(), (CursorPosition{3, 0})) << "home is the top limit";

    // Gives all the state distinct values before saving: position, attribute, active set, and the
    // top limit of 3 that is still in force from above.
    term.t.video.set_cursor(0, 7, 12);
    e.current_attribute = 0x78;
    e.active_set = CharsetSlot::g1;
    e.g0_set = uk_set;
    term.receive("\0337");
    // Changes everything again, so that a value found after the restore can only come from the
    // save. The G0 set and the top margin are changed too, and must keep these newer values.
    term.t.video.set_cursor(0, 20, 1);
    e.current_attribute = 0x07;
    e.active_set = CharsetSlot::g0;
    e.g0_set = ascii_set;
    e.top_limit = 0;
    e.top_margin = 5;
    term.receive("\0338");
    EXPECT_EQ(term.cursor(), (CursorPosition{7, 12}));
    EXPECT_EQ(e.current_attribute, 0x78);
    EXPECT_EQ(e.active_set, CharsetSlot::g1);
    EXPECT_EQ(e.top_limit, 3);
    EXPECT_EQ(e.g0_set, ascii_set) << "designations are not saved";
    EXPECT_EQ(e.top_margin, 5) << "the region is not saved";

    // A restore that used up the saved state would send the cursor to home at the top limit, row
    // 3, instead of row 7.
    term.t.video.set_cursor(0, 0, 0);
    term.receive("\0338");
    EXPECT_EQ(term.cursor(), (CursorPosition{7, 12})) << "restore can be repeated";
}

// Calls the function directly instead of sending a sequence. With a top limit of 4, row 3 must
// keep its pattern while rows 4 and 23, the two ends of the erased area, are blank.
TEST(Cursor, EraseCursorRegionBlanksBetweenTheLimitsAndKeepsTheCursor) {
    TestTerminal term;
    fill_screen(term);
    term.t.emulator.top_limit = 4;
    // Selects the block cursor, so the last check can tell that the call leaves this shape set as
    // well as keeping the position.
    term.t.settings.cursor_block = 1;
    term.t.video.set_cursor(0, 10, 10);
    erase_cursor_region(term.t);
    EXPECT_EQ(term.row(3), row_pattern(3));
    EXPECT_EQ(term.trimmed_row(4), "");
    EXPECT_EQ(term.trimmed_row(23), "");
    EXPECT_EQ(term.cursor(), (CursorPosition{10, 10}));
    EXPECT_EQ(term.t.video.cursor_shape(), term.t.cursor_shapes.block_cursor_shape);
}

} // namespace
} // namespace nelmo::emulation
