// A terminal of 24 rows: the status row steps aside and comes over the last line for a moment
// when a mark on it changes, never for the clock's ticking, and while the cursor is on it. The
// status row is the terminal's own, drawn by the status line on the virtual platform.
#include "frontend/status_row_aside.hpp"

#include "screen/status_line.hpp"
#include "screen/text_screen.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::frontend {
namespace {

using namespace std::chrono_literals;
using platform::last_terminal_row;
using platform::status_row;

// Reads the character code of each cell and no attribute, then cuts the blanks at the end. Five
// L's on an otherwise blank row give "LLLLL", and a row of blanks gives an empty string.
std::string text_of(const Row& row) {
    std::string text;
    for (const auto& cell : row)
        text += static_cast<char>(cell.code);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The terminal page with a line of its own on the last row, its status row drawn, and the
// aside past the first picture's moment.
struct StatusRowAsideTest : ::testing::Test {
    testing::TestTerminal term;
    StatusRowAside aside;
    PageCells fitted{};
    CursorPosition fitted_cursor{};

    // The status row is drawn before the first fit(), so the mark texts on it belong to the first
    // picture and do not count as a change later. The first fit() opens a moment, the clock moves
    // by exactly shown_for, and the second fit() takes the status row off again. Without that last
    // pair the tests would begin with the last line covered.
    void SetUp() override {
        term.t.settings.status_clock = 1;
        screen::draw_status_line(term.t);
        term.t.video.set_cursor(screen::terminal_page, last_terminal_row, 0);
        term.t.video.write_chars(screen::terminal_page, 'L', 5);
        // Column 5 is just after the five L's, the place the tests expect the fitted cursor to
        // keep.
        term.t.video.set_cursor(screen::terminal_page, last_terminal_row, 5);
        fit();
        later(StatusRowAside::shown_for);
        fit();
    }
    // Moves the virtual clock and paints nothing: a test sees what the time did at its next fit().
    void later(platform::Duration d) { term.platform.time.advance(d); }
    // Hands over the page as it is now and replaces fitted and fitted_cursor, so the checks read
    // the latest picture alone.
    void fit(StatusNotice notice = StatusNotice::none) {
        fitted_cursor = aside.fit(term.t.video.cells(screen::terminal_page), term.cursor(), notice,
                                  term.platform.time.now(), fitted);
    }
    std::string last_row() const { return text_of(fitted[last_terminal_row]); }
    // Compares with the status row as it stands now, not as it stood at the last fit(), and by
    // text only.
    bool status_over_last_line() const {
        return last_row() == text_of(term.t.video.row(screen::terminal_page, status_row));
    }
};

TEST_F(StatusRowAsideTest, TheLastLineIsTheTerminalsOnceTheFirstMomentIsOver) {
    EXPECT_FALSE(aside.status_shown());
    EXPECT_EQ(last_row(), "LLLLL");
    EXPECT_EQ(fitted_cursor, (CursorPosition{last_terminal_row, 5}));
    EXPECT_FALSE(aside.ends()) << "nothing to wake for";
}

// Needs an aside that has painted nothing yet, so it can't use the fixture, whose set-up has spent
// the first moment. The cursor given is at the top left, so it is not the cursor that brings the
// status row up.
TEST(StatusRowAside, TheFirstPictureShowsTheStatusRowForTheMoment) {
    testing::TestTerminal term;
    screen::draw_status_line(term.t);
    StatusRowAside aside;
    PageCells fitted{};
    const auto start = term.platform.time.now();
    aside.fit(term.t.video.cells(0), {0, 0}, StatusNotice::none, start, fitted);
    EXPECT_TRUE(aside.status_shown());
    EXPECT_NE(text_of(fitted[last_terminal_row]).find("ON LINE"), std::string::npos);
    EXPECT_EQ(aside.ends(), start + StatusRowAside::shown_for);
}

struct MarkCase {
    const char* what;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    void (*change)(core::Terminal&);
    // Text that must be in the row after the change. "ON LINE" is there before the modem lines
    // drop too, so in that case the change shows in status_shown() and ends() instead.
    const char* shown;
};

class MarkChange : public StatusRowAsideTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkChange, ShowsTheStatusRowForTheMomentThenTheLastLineAgain) {
    const auto& c = GetParam();
    // Half a second with nothing shown, so a moment counted from the set-up instead of from the
    // change would give the wrong end.
    later(500ms);
    c.change(term.t);
    fit();
    ASSERT_TRUE(aside.status_shown()) << c.what;
    EXPECT_TRUE(status_over_last_line()) << last_row();
    EXPECT_NE(last_row().find(c.shown), std::string::npos) << last_row();
    EXPECT_EQ(fitted_cursor, (CursorPosition{last_terminal_row, 5})) << "the cursor stays put";
    // The clock has not moved since the fit() that saw the change, so this is that fit's time plus
    // the full moment.
    const auto end = term.platform.time.now() + StatusRowAside::shown_for;
    EXPECT_EQ(aside.ends(), end);

    // One millisecond before the end the row is still up. The fit() here finds no new change and
    // must not start the moment again, or the check a millisecond later would fail.
    later(StatusRowAside::shown_for - 1ms);
    EXPECT_FALSE(aside.due(term.platform.time.now()));
    fit();
    EXPECT_TRUE(aside.status_shown()) << "still within the moment";
    later(1ms);
    EXPECT_TRUE(aside.due(term.platform.time.now())) << "the paint after the moment is due";
    fit();
    EXPECT_FALSE(aside.status_shown());
    EXPECT_EQ(last_row(), "LLLLL");
    EXPECT_FALSE(aside.ends());
}

const MarkCase mark_cases[] = {
    {"capture starts",       [](core::Terminal& t) { screen::show_capture(t, true); },    "RCV"      },
    {"a local command runs", [](core::Terminal& t) { screen::show_local_label(t); },      "LOCAL"    },
    {"the keyboard locks",   [](core::Terminal& t) { screen::show_kbd_locked(t, true); },
     "KBD LOCKED"                                                                                    },
    {"an LED comes on",      [](core::Terminal& t) { screen::show_led(t, 2); },           "L2"       },
    {"the modem lines drop", [](core::Terminal& t) { screen::show_modem_lines(t, 0); },   "ON LINE"  },
    {"a message on the row",
     [](core::Terminal& t) { screen::write_status_text(t, 0, "Disk full$"); },            "Disk full"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MarkChange, ::testing::ValuesIn(mark_cases),
                         nelmo::testing::CaseName{});

// The clock is given 13:00:01, 13:00:02 and 13:00:03 with a fit() after each, so a tick counted as
// a change of a mark would bring the row up at once.
TEST_F(StatusRowAsideTest, TheClockTickingAloneDoesNotShowIt) {
    for (int second = 1; second <= 3; ++second) {
        later(1s);
        screen::show_clock(term.t, platform::TimeOfDay{13, 0, second});
        fit();
        EXPECT_FALSE(aside.status_shown()) << "at second " << second;
        EXPECT_EQ(last_row(), "LLLLL");
    }
}

TEST_F(StatusRowAsideTest, AChangeWithinTheMomentLengthensIt) {
    screen::show_capture(term.t, true);
    fit();
    later(1500ms);
    screen::show_capture(term.t, false);
    fit();
    later(1s);
    fit();
    EXPECT_TRUE(aside.status_shown()) << "two seconds from the last change";
    later(1s);
    fit();
    EXPECT_FALSE(aside.status_shown());
}

// The three fits lie a whole moment apart, so time alone would have taken the row down by the
// second. The cursor keeps column 12 but is given on the last line, where the status row is drawn.
TEST_F(StatusRowAsideTest, ShownForAsLongAsTheCursorIsOnIt) {
    term.t.video.set_cursor(screen::terminal_page, status_row, 12);
    for (int n = 0; n < 3; ++n) {
        fit();
        EXPECT_TRUE(aside.status_shown());
        EXPECT_EQ(fitted_cursor, (CursorPosition{last_terminal_row, 12}));
        later(StatusRowAside::shown_for);
    }
    // The loop ended by letting another moment go by, so the first fit() with the cursor elsewhere
    // drops the row at once.
    term.t.video.set_cursor(screen::terminal_page, last_terminal_row, 5);
    fit();
    EXPECT_FALSE(aside.status_shown());
}

// Clearing the row changes its marks too, so a change is not enough by itself: a blank row must
// not cover the last line.
TEST_F(StatusRowAsideTest, ABlankStatusRowStaysAside) {
    screen::clear_status_row(term.t);
    fit();
    EXPECT_FALSE(aside.status_shown()) << "nothing to show over the last line";
    EXPECT_EQ(last_row(), "LLLLL");
}

// The text is written once and stays the same for ten seconds, so only the standing notice can
// hold the row up. When the notice ends, no fresh moment is added.
TEST_F(StatusRowAsideTest, ANoticeOverItKeepsItShownAsLongAsItStands) {
    screen::write_status_text(term.t, 0, "log stopped$");
    for (int second = 0; second < 10; ++second) {
        fit(StatusNotice::standing);
        EXPECT_TRUE(aside.status_shown()) << "after " << second << " s";
        EXPECT_TRUE(status_over_last_line());
        later(1s);
    }
    fit();
    EXPECT_FALSE(aside.status_shown()) << "the notice is gone and its moment long over";
}

// No mark changes and the clock stands still here, so only forget() can bring the row back, as for
// a first picture.
TEST_F(StatusRowAsideTest, AfterAResizeTheStatusRowCountsAsNew) {
    aside.forget();
    fit();
    EXPECT_TRUE(aside.status_shown());
}

} // namespace
} // namespace nelmo::frontend
