/*
 * Checks horizontal tabulation and the editing of tab stops on a test terminal whose cursor, rows,
 * stop array and printer output can be read back. The first tests write the stops and the cursor
 * directly and call the tab functions; the later ones send the same operations as host bytes
 * through receive(). Each test builds its own terminal, so stops and cursor start afresh. A stop
 * is an array entry equal to 0xFF, and a tab that finds none to its right ends in column 79.
 */
#include "emulation/tabs.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::emulation {
namespace {

using platform::CursorPosition;

// One tab from column `from` to column `to`. A non-empty `stops` list replaces the defaults
// entirely and does not add to them.
struct TabCase {
    const char* what;
    std::vector<int> stops; // empty: the default stops
    int from;
    int to;
};

class HorizontalTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(HorizontalTab, GoesToTheNextStopOrColumn79) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    if (!c.stops.empty()) {
        // The defaults go first: with {5, 30} a leftover stop at 8 would catch the tab before it
        // reached 30.
        term.t.settings.tab_stops.fill(0);
        for (const int s : c.stops) {
            // A negative entry sets nothing. {-1} thus makes the list non-empty, which clears the
            // defaults, and leaves the array without a stop.
            if (s >= 0) term.t.settings.tab_stops[static_cast<std::size_t>(s)] = 0xFF;
        }
    }
    term.t.video.set_cursor(0, 6, c.from);
    horizontal_tab(term.t, 0x09);
    EXPECT_EQ(term.cursor(), (CursorPosition{6, c.to})) << c.what;
    EXPECT_EQ(term.trimmed_row(6), "") << c.what << ": nothing is written";
}

// The search begins one column right of the cursor. From 8 the stop at 8 is passed over and 16 is
// found; from 72 no default stop is left, so the tab runs to the edge.
const TabCase horizontal_tab_cases[] = {
    {"column 0 to 8",               {},      0,  8 },
    {"column 8 to 16",              {},      8,  16},
    {"column 9 to 16",              {},      9,  16},
    {"column 72 to 79",             {},      72, 79},
    {"column 79 stays",             {},      79, 79},
    {"no stops at all",             {-1},    0,  79},
    {"own column never considered", {5, 30}, 5,  30},
    {"stop at 79",                  {79},    70, 79},
    {"stop at 1 from 0",            {1},     0,  1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, HorizontalTab, ::testing::ValuesIn(horizontal_tab_cases),
                         nelmo::testing::CaseName{});

TEST(HorizontalTab, OtherStopValuesAreNoStops) {
    testing::TestTerminal term;
    term.t.settings.tab_stops.fill(0);
    // Both values are nonzero and share bits with 0xFF. A test for nonzero or for a single bit
    // would halt at 10 or 20; reaching 79 needs a comparison with the full value.
    term.t.settings.tab_stops[10] = 0x01;
    term.t.settings.tab_stops[20] = 0x80;
    horizontal_tab(term.t, 0x09);
    EXPECT_EQ(term.cursor().column, 79);
}

// `blanks` is the number of spaces expected at the printer for one tab from (row, from).
struct AutoPrintCase {
    const char* what;
    int row;
    int from;
    std::size_t blanks;
};

class TabAutoPrint : public ::testing::TestWithParam<AutoPrintCase> {};

TEST_P(TabAutoPrint, PrintsOneBlankPerSkippedColumn) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.emulator.auto_print = 1;
    term.t.video.set_cursor(0, c.row, c.from);
    horizontal_tab(term.t, 0x09);
    EXPECT_EQ(term.printed(), std::string(c.blanks, ' ')) << c.what;
}

// A tab that finds a stop prints the columns strictly between: from 1 to 8 these are 2 to 7, six
// blanks. One that runs to the edge without a stop counts column 79 as well: from 73 these are 74
// to 79, again six. Row 24 moves the cursor but prints nothing.
const AutoPrintCase tab_auto_print_cases[] = {
    {"column 1 to 8",                0,  1,  6},
    {"column 7 to 8",                0,  7,  0},
    {"column 73 to 79 without stop", 0,  73, 6},
    {"column 79",                    0,  79, 0},
    {"status row not copied",        24, 1,  0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TabAutoPrint, ::testing::ValuesIn(tab_auto_print_cases),
                         nelmo::testing::CaseName{});

TEST(HorizontalTab, NothingPrintedWithoutAutoPrintAndPrinterControllerIgnored) {
    testing::TestTerminal term;
    // Auto print stays off here, so the empty output shows that printer controller mode alone does
    // not make a tab print.
    term.t.emulator.printer_controller = 1;
    term.t.video.set_cursor(0, 0, 1);
    horizontal_tab(term.t, 0x09);
    EXPECT_EQ(term.printed(), "");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 8})) << "the screen cursor still moves";
}

TEST(TabStops, SetAtTheCursorThenFoundByTab) {
    testing::TestTerminal term;
    term.t.video.set_cursor(0, 3, 5);
    set_tab_stop(term.t, 'H');
    EXPECT_EQ(term.t.settings.tab_stops[5], 0xFF);
    // The cursor has to go back to the left, because a tab from column 5 would ignore the stop
    // there. Landing on 5 and not on the default stop 8 proves that the new stop is used.
    term.t.video.set_cursor(0, 3, 0);
    horizontal_tab(term.t, 0x09);
    EXPECT_EQ(term.cursor(), (CursorPosition{3, 5}));
}

// The two flags tell whether each stop is still set after the clear.
struct ClearCase {
    const char* what;
    Byte param;
    bool stop_at_16;
    bool stop_at_8;
};

class TabClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(TabClear, ClearsAtTheCursorOrAll) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // Columns 16 and 8 are both default stops. With the cursor on 16, a clear at the cursor loses
    // one of them, a clear of all loses both, and an ignored parameter keeps both.
    term.t.video.set_cursor(0, 0, 16);
    term.t.emulator.params[0] = c.param;
    // If this 3 were acted on, the ignored cases would lose both stops.
    term.t.emulator.params[1] = 3; // only the first parameter counts
    term.t.emulator.param_count = 2;
    tab_clear(term.t, 'g');
    EXPECT_EQ(term.t.settings.tab_stops[16] == 0xFF, c.stop_at_16) << c.what;
    EXPECT_EQ(term.t.settings.tab_stops[8] == 0xFF, c.stop_at_8) << c.what;
}

const ClearCase tab_clear_cases[] = {
    {"0 at the cursor", 0,   false, true },
    {"3 all",           3,   false, false},
    {"1 ignored",       1,   true,  true },
    {"2 ignored",       2,   true,  true },
    {"4 ignored",       4,   true,  true },
    {"255 ignored",     255, true,  true },
};

INSTANTIATE_TEST_SUITE_P(Cases, TabClear, ::testing::ValuesIn(tab_clear_cases),
                         nelmo::testing::CaseName{});

TEST(TabStops, LocalKeysSetAndClear) {
    testing::TestTerminal term;
    auto& stops = term.t.settings.tab_stops;
    term.t.video.set_cursor(0, 0, 3);
    set_tab_at_cursor(term.t);
    EXPECT_EQ(stops[3], 0xFF);
    clear_tab_at_cursor(term.t);
    EXPECT_EQ(stops[3], 0x00);
    // The defaults are still set at this point, so the loop below also covers columns this test
    // never touched.
    clear_all_tabs(term.t);
    for (const auto stop : stops)
        EXPECT_EQ(stop, 0x00);
}

} // namespace
} // namespace nelmo::emulation

namespace nelmo::emulation {
namespace {

struct TabFromHostCase {
    const char* what;
    const char* bytes;
    int column;
};

class TabsFromHost : public ::testing::TestWithParam<TabFromHostCase> {};

TEST_P(TabsFromHost, MoveTheCursorToTheStopsTheHostSet) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.receive(c.bytes);
    EXPECT_EQ(term.cursor(), (CursorPosition{0, c.column})) << c.what;
}

// Host columns count from 1: ESC [1;6H goes to column 5, ESC H sets a stop there, and the tab
// after the carriage return finds it. In VT52 mode ESC H sets no stop, so the same bytes end at
// the default stop 8. ESC [g without a parameter acts like 0 and removes the stop at 8, which lets
// the tab run on to 16.
const TabFromHostCase tabs_from_host_cases[] = {
    {"default stops",            "\t\t",                       16},
    {"stop set at 5",            "\033[1;6H\033H\r\t",         5 },
    {"all cleared",              "\033[3g\t",                  79},
    {"2 changes nothing",        "\033[2g\t",                  8 },
    {"clear at cursor",          "\033[1;9H\033[g\r\t",        16},
    {"VT52 ESC H homes instead", "\033[?2l\033[1;6H\033H\r\t", 8 },
    {"tab between text",         "ab\tc",                      9 },
};

INSTANTIATE_TEST_SUITE_P(Cases, TabsFromHost, ::testing::ValuesIn(tabs_from_host_cases),
                         nelmo::testing::CaseName{});

TEST(TabsFromHost, SkippedColumnsReachThePrinterAsBlanksUnderAutoPrint) {
    testing::TestTerminal term;
    term.t.emulator.printer_count = 1;
    term.receive("\033[?5ia\tb");
    // Six blanks are printed but seven show on the screen. After the "a" the cursor is in column
    // 1, and the tab prints columns 2 to 7, while "b" lands in column 8 behind the empty columns 1
    // to 7.
    EXPECT_EQ(term.printed(), "a      b");
    EXPECT_EQ(term.trimmed_row(0), "a       b");
}

} // namespace
} // namespace nelmo::emulation
