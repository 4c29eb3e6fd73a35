/*
 * Drives a HistoryView with keys and checks the frame it composes, its cursor, its position field
 * and the text it copies. The view lays the history's lines and a screen handed to open() end to
 * end, and shows a window of 24 rows on them with the status row below. The fixture fills the
 * history first, then opens the view, then sends keys; each key's outcome lands in last. A frame
 * changes only when compose() runs, which row() does for the tests, so attributes have to be read
 * after a call to row().
 */
#include "frontend/history_view.hpp"
#include "platform/cp437.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::frontend {

using namespace platform;
using namespace platform::posix;
namespace {

// Text longer than the row is cut and shorter text is filled up with blanks, which trimmed() takes
// off again.
Row text_row(std::string_view text, std::uint8_t attribute = 0x07) {
    Row row{};
    row.fill(Cell{' ', attribute});
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i)
        row[i].code = static_cast<std::uint8_t>(text[i]);
    return row;
}

std::string trimmed(const Row& row) {
    std::string text;
    for (const Cell& cell : row)
        text += static_cast<char>(cell.code);
    // For a blank row npos + 1 wraps to 0 and the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

Key key(char c) {
    return Key{static_cast<std::uint8_t>(c), 0};
}

// A key without a character has code 0 and is told apart by its scan code alone.
Key ext(std::uint8_t scan) {
    return Key{0, scan};
}

// A history of `limit` lines holding "line 1" .. "line N", and a screen of "screen 0" ..
// "screen 23" with the cursor on row 23.
struct View : ::testing::Test {
    History history;
    // Has to stay below history, which it refers to and which must be constructed first.
    HistoryView view{history};
    PageCells screen{};
    PageCells frame{};
    Row status = text_row("ON LINE  V7.0                                     12:00:00");

    // Both ends are included; with to below from nothing is kept, which open() uses for an empty
    // history.
    void keep(int from, int to) {
        for (int n = from; n <= to; ++n)
            history.keep(text_row("line " + std::to_string(n)));
    }
    // The lines are kept before view.open(), because lines that arrive later are not counted as
    // the view's own. The key in how then does the first scroll, so the view starts a page back
    // unless a test asks for something else.
    void open(std::size_t limit, int lines, Key how = ext(frontend_scan::history_page_back)) {
        history.set_limit(limit);
        keep(1, lines);
        for (int r = 0; r < screen_rows - 1; ++r)
            screen[r] = text_row("screen " + std::to_string(r));
        view.open(screen, CursorPosition{23, 0});
        last = view.handle(how);
    }
    // Gives the outcome of the last key; those of the keys before it are overwritten.
    ViewOutcome press(std::initializer_list<Key> keys) {
        for (const Key k : keys)
            last = view.handle(k);
        return last;
    }
    ViewOutcome type(std::string_view text) {
        for (const char c : text)
            last = view.handle(key(c));
        return last;
    }
    // Composes the whole frame anew, so a call with the result unused still brings frame up to
    // date.
    std::string row(int r) {
        view.compose(status, frame);
        return trimmed(frame[r]);
    }
    ViewOutcome last;
};

TEST_F(View, OpensAPageBackWithTheFieldOverTheStatusRow) {
    open(100, 50);
    EXPECT_EQ(row(0), "line 27");
    EXPECT_EQ(row(23), "line 50");
    EXPECT_EQ(view.field_text(), "HISTORY 24/50");
    EXPECT_EQ(row(24), "HISTORY 24/50                                     12:00:00");
    EXPECT_EQ(frame[24][0].attribute, 0x70);
    EXPECT_EQ(frame[24][23].attribute, 0x70) << "the field is 24 columns";
    EXPECT_EQ(frame[24][24].attribute, 0x07);
    EXPECT_EQ(view.cursor_on_screen(), (CursorPosition{23, 0})) << "on its row of the screen";
}

TEST_F(View, OpensALineBack) {
    open(100, 50, ext(frontend_scan::history_line_back));
    EXPECT_EQ(row(0), "line 50");
    EXPECT_EQ(row(1), "screen 0");
    EXPECT_EQ(view.field_text(), "HISTORY 1/50");
}

TEST_F(View, WithNoHistoryShowsTheScreenAlone) {
    // With a limit of 0 the five lines are not kept. PgUp and Home are still known keys, so they
    // do nothing and do not beep.
    open(0, 5);
    EXPECT_EQ(row(0), "screen 0");
    EXPECT_EQ(view.field_text(), "HISTORY 0/0");
    press({ext(scan::page_up), ext(scan::home)});
    EXPECT_EQ(row(0), "screen 0");
    EXPECT_FALSE(last.beep);
}

struct MoveCase {
    const char* what;
    const char* keys; // one letter a key, as move_key() reads them
    const char* top_row;
    CursorPosition cursor;
};

// u d l r: Up Down Left Right; p n: PgUp PgDn; h e: Home End; k: prefix Up; w W: the wheel
// back and forward; x: a key the view does not know.
Key move_key(char letter) {
    // A letter missing here becomes F1 too, so a mistyped one in the table acts as an unknown key
    // instead of failing.
    switch (letter) {
    case 'u': return ext(scan::up);
    case 'd': return ext(scan::down);
    case 'l': return ext(scan::left);
    case 'r': return ext(scan::right);
    case 'p': return ext(scan::page_up);
    case 'n': return ext(scan::page_down);
    case 'h': return ext(scan::home);
    case 'e': return ext(scan::end);
    case 'k': return ext(frontend_scan::history_line_back);
    case 'w': return ext(frontend_scan::wheel_back);
    case 'W': return ext(frontend_scan::wheel_forward);
    default: return ext(scan::f1);
    }
}

class ViewMoves : public View, public ::testing::WithParamInterface<MoveCase> {};

// Opened a page back over 100 lines: rows show "line 77" .. "line 100", the cursor on row 23.
TEST_P(ViewMoves, MoveTheCursorAndTheViewFollows) {
    const auto& c = GetParam();
    open(1000, 100);
    for (const char* k = c.keys; *k != '\0'; ++k)
        view.handle(move_key(*k));
    EXPECT_EQ(row(0), c.top_row) << c.what;
    EXPECT_EQ(view.cursor_on_screen(), c.cursor) << c.what;
}

const MoveCase move_cases[] = {
    {"Up moves the cursor alone",       "u",                        "line 77",  {22, 0}},
    {"Up past the top scrolls",         "uuuuuuuuuuuuuuuuuuuuuuuu", "line 76",  {0, 0} },
    {"Down past the bottom scrolls",    "dd",                       "line 79",  {23, 0}},
    {"PgUp keeps the cursor's row",     "p",                        "line 53",  {23, 0}},
    {"PgDn to the newest",              "n",                        "screen 0", {23, 0}},
    {"PgDn at the newest moves cursor", "uunn",                     "screen 0", {23, 0}},
    {"PgUp at the oldest moves cursor", "pppppp",                   "line 1",   {0, 0} },
    {"Home goes to the oldest",         "h",                        "line 1",   {0, 0} },
    {"End goes to the newest",          "he",                       "screen 0", {23, 0}},
    {"prefix Up scrolls a line",        "k",                        "line 76",  {23, 0}},
    {"the wheel scrolls three",         "ww",                       "line 71",  {23, 0}},
    {"the wheel forward",               "W",                        "line 80",  {23, 0}},
    {"Left stops at column 0",          "l",                        "line 77",  {23, 0}},
    {"Right moves along the line",      "rr",                       "line 77",  {23, 2}},
    {"unknown keys move nothing",       "x",                        "line 77",  {23, 0}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ViewMoves, ::testing::ValuesIn(move_cases),
                         nelmo::testing::CaseName{});

TEST_F(View, RefusesUnknownKeysWithABeep) {
    open(100, 50);
    // x is a character the view has no use for: it beeps and stays open.
    EXPECT_TRUE(press({key('x')}).beep);
    EXPECT_FALSE(last.closed);
}

struct LeaveCase {
    const char* what;
    Key key;
};

class ViewLeaves : public View, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ViewLeaves, OnItsKeys) {
    open(100, 50);
    const auto outcome = press({GetParam().key});
    EXPECT_TRUE(outcome.closed);
    // A copy closes the view as well; the empty text is what tells leaving from copying.
    EXPECT_TRUE(outcome.copied.empty());
    EXPECT_FALSE(view.is_open());
}

const LeaveCase leave_cases[] = {
    {"Esc", key('\033')},
    {"q",   key('q')   },
};

INSTANTIATE_TEST_SUITE_P(Keys, ViewLeaves, ::testing::ValuesIn(leave_cases),
                         nelmo::testing::CaseName{});

TEST_F(View, SearchesFromTheOldestForwardAndShowsTheMatchInTheMiddle) {
    open(10000, 5000);
    press({ext(scan::home)});
    type("/42\r");
    EXPECT_EQ(row(12), "line 42");
    EXPECT_EQ(row(11), "line 41");
    EXPECT_EQ(row(13), "line 43");
    EXPECT_EQ(view.cursor_on_screen(), (CursorPosition{12, 5}));
    EXPECT_EQ(frame[12][5].attribute, 0x70) << "the match is shown reversed";
    EXPECT_EQ(frame[12][6].attribute, 0x70);
    EXPECT_EQ(frame[12][7].attribute, 0x07);
    // n goes on in the direction of the search to the next number with 42 in it, 142; N goes the
    // other way.
    type("n");
    EXPECT_EQ(row(12), "line 142");
    type("N");
    EXPECT_EQ(row(12), "line 42");
}

TEST_F(View, SearchesBackFromTheCursorAndWrapsAtTheTop) {
    open(100, 50);
    type("?line 3\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 39");
    press({ext(scan::home)});
    type("?screen 2\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "screen 23") << "wrapped to the newest line";
}

TEST_F(View, SearchesAcrossTheSeamOfTheRing) {
    open(30, 47); // lines 18 .. 47 kept; the ring's slot 0 holds line 31
    press({ext(scan::home)});
    EXPECT_EQ(row(0), "line 18");
    type("/line 3\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 30");
    type("n");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 31");
    type("?line 29\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 29");
}

TEST_F(View, IgnoresCaseUnlessTheTextHasACapital) {
    open(100, 50);
    press({ext(scan::home)});
    // The rows are in lower case, so a text with even one capital has to match exactly and finds
    // nothing.
    type("/SCREEN\r");
    EXPECT_TRUE(last.beep);
    type("/LiNe 7\r");
    EXPECT_TRUE(last.beep);
    type("/screen 4\r");
    EXPECT_FALSE(last.beep);
    type("/LINE 7\r");
    EXPECT_TRUE(last.beep);
    type("/line 7\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 7");
}

TEST_F(View, ASearchForATextThatIsNotThereBeepsAndSaysSo) {
    open(100, 50);
    const auto before = row(0);
    type("/nowhere\r");
    EXPECT_TRUE(last.beep);
    EXPECT_FALSE(last.closed);
    EXPECT_EQ(row(0), before);
    EXPECT_EQ(row(24), "Not found: nowhere");
    // The text is remembered although it was not found, so n looks for it again and beeps again.
    type("n");
    EXPECT_TRUE(last.beep);
    press({ext(scan::up)});
    EXPECT_EQ(row(24).substr(0, 13), "HISTORY 24/50") << "the message goes with the next key";
}

TEST_F(View, ThePromptEditsOnTheBottomRowAndKeysThereReachNoMove) {
    open(100, 50);
    type("/abx");
    EXPECT_EQ(row(24), "/abx");
    // Column 4 is just after the slash and the three characters.
    EXPECT_EQ(view.cursor_on_screen(), (CursorPosition{24, 4}));
    type("\010q");
    EXPECT_EQ(row(24), "/abq") << "q is text here, not the leaving key";
    EXPECT_TRUE(view.is_open());
    // Esc leaves only the prompt here; the view itself stays open.
    type("\033");
    EXPECT_EQ(row(24).substr(0, 13), "HISTORY 24/50");
    type("/\010");
    EXPECT_EQ(row(24).substr(0, 13), "HISTORY 24/50") << "Backspace on nothing gives up";
    // Neither prompt was finished with Enter, so there is no text for n to repeat.
    type("n");
    EXPECT_TRUE(last.beep) << "nothing searched yet";
}

TEST_F(View, AnEmptySearchRepeatsTheLastText) {
    open(100, 50);
    press({ext(scan::home)});
    type("/line 2\r/\r");
    EXPECT_EQ(row(view.cursor_on_screen().row), "line 20");
}

TEST_F(View, CopiesTheSelectionAsUtf8WithTrailingBlanksTrimmed) {
    history.set_limit(10);
    // The blanks before \001 are inside the text and are copied; only those at the end go. \001
    // and \304 are the CP437 codes of U+263A and U+2500.
    history.keep(text_row("first   \001\304 "));
    history.keep(text_row("second"));
    history.keep(text_row("third line"));
    view.open(screen, CursorPosition{0, 0});
    // The selection runs from column 1 of the first line to column 3 of the third, both cells
    // included, and takes the line between them whole.
    press({ext(scan::home), ext(scan::right), key('v'), ext(scan::down), ext(scan::down)});
    press({ext(scan::right), ext(scan::right)});
    EXPECT_EQ(frame[0][1].attribute, 0x07) << "not composed yet";
    // Called only to compose the frame that the next checks read.
    row(0);
    EXPECT_EQ(frame[0][0].attribute, 0x07);
    EXPECT_EQ(frame[0][1].attribute, 0x70);
    EXPECT_EQ(frame[2][3].attribute, 0x70);
    EXPECT_EQ(frame[2][4].attribute, 0x07);
    const auto outcome = press({key('y')});
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.copied, "irst   \u263A\u2500\nsecond\nthir");
}

TEST_F(View, CopiesTheCharactersTheHostSentWhereTheCellsShowThemInPart) {
    history.set_limit(10);
    Row line = text_row("a-b \250");
    OriginalRow originals{};
    // Cell 1 shows a plain hyphen where the host sent U+2013. Each original is stored with the
    // cell it was shown as, and the copy must give the original.
    originals[1] = CellOriginal{U'\u2013', line[1]};
    originals[4] = CellOriginal{U'\u4e2d', line[4]};
    history.keep(line, originals);
    screen[0] = text_row("x\"y");
    // The screen's characters come as a page of their own. Row 0 is filled from its cells and then
    // one is replaced; the other rows stay empty, as the selection ends on row 0.
    PageCharacters characters{};
    for (int c = 0; c < screen_columns; ++c)
        characters[0][c] = cp437_to_unicode(screen[0][c].code);
    characters[0][1] = U'\u201c';
    view.open(screen, CursorPosition{0, 0}, &characters);
    press({ext(scan::up), ext(scan::home), key('v'), ext(scan::down), ext(scan::right),
           ext(scan::right)});
    EXPECT_EQ(press({key('y')}).copied, "a\u2013b \u4e2d\nx\u201cy");
}

TEST_F(View, CopiesBackwardsSelectionsAndOneCell) {
    open(100, 50);
    press({ext(scan::right), key('v'), ext(scan::up), ext(scan::left)});
    EXPECT_EQ(press({key('\r')}).copied, "line 49\nli");
    open(100, 0);
    press({key('v')});
    EXPECT_EQ(press({key('y')}).copied, "s");
}

TEST_F(View, CopyWithoutASelectionBeepsAndStays) {
    open(100, 50);
    const auto outcome = press({key('y')});
    EXPECT_TRUE(outcome.beep);
    EXPECT_FALSE(outcome.closed);
    press({key('v'), key('v')});
    EXPECT_TRUE(press({key('\r')}).beep) << "v twice drops the selection";
}

// Lines that arrive while the view is open do not move it; lines the ring drops fall off its
// top, the cursor and the selection with them, and nothing breaks.
TEST_F(View, AFloodWhileOpenKeepsTheViewWhereItIs) {
    open(100, 60);
    keep(61, 80);
    EXPECT_EQ(row(0), "line 37");
    EXPECT_EQ(view.field_text(), "HISTORY 24/60");
    press({ext(scan::home), key('v')});
    keep(81, 120); // lines up to 20 dropped
    EXPECT_EQ(row(0), "line 21");
    EXPECT_EQ(view.field_text(), "HISTORY 40/40");
    keep(121, 500); // everything the view had of the history is gone
    EXPECT_EQ(row(0), "screen 0");
    EXPECT_EQ(view.field_text(), "HISTORY 0/0");
    press({ext(scan::down)});
    EXPECT_EQ(press({key('y')}).copied, "screen 0\ns");
}

// With `t` each row shows in a gutter when its line feed left it: kept with a history line,
// taken from the screen's rows for the screen below them; a line without a time has none.
TEST(HistoryViewTimes, GutterShowsEachLinesTimeAndShiftsTheText) {
    History history;
    history.set_limit(10);
    history.keep(text_row("old line"), TimePoint(std::chrono::seconds(5)));
    history.keep(text_row("no time"));
    HistoryView view(history, [](TimePoint at) {
        return "T" +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch())
                       .count()) +
               ".000";
    });
    PageCells screen{};
    for (int r = 0; r < screen_rows; ++r)
        screen[r] = text_row("screen " + std::to_string(r));
    // Only row 0 has a time, so screen 1 must show an empty gutter.
    std::array<std::optional<TimePoint>, HistoryView::rows> completed{};
    completed[0] = TimePoint(std::chrono::seconds(9));
    view.open(screen, CursorPosition{1, 0}, nullptr, completed);
    // The history has just two lines, so a page back scrolls by two and screen 0 comes on row 2.
    view.handle(Key{0, frontend_scan::history_page_back});
    PageCells frame{};
    const Row status = text_row("");
    view.compose(status, frame);
    EXPECT_EQ(trimmed(frame[0]), "old line");
    view.handle(key('t'));
    view.compose(status, frame);
    // The gutter takes nine columns whatever the length of the time, so rows without one stay in
    // line with the others.
    EXPECT_EQ(trimmed(frame[0]), "T5.000   old line");
    EXPECT_EQ(trimmed(frame[1]), "         no time");
    EXPECT_EQ(trimmed(frame[2]), "T9.000   screen 0");
    EXPECT_EQ(trimmed(frame[3]), "         screen 1");
    view.handle(key('t'));
    view.compose(status, frame);
    EXPECT_EQ(trimmed(frame[2]), "screen 0");
}

} // namespace
} // namespace nelmo::frontend
