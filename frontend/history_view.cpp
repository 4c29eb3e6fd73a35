// The view holds no copy of the history: it names lines by number, so lines that arrive while
// it is open do not move what it shows, and lines the ring drops meanwhile fall off its top.
// Searches wrap at either end and match within a line, ignoring case unless the text has a
// capital letter.
#include "frontend/history_view.hpp"

#include "frontend/overlay_text.hpp"
#include "platform/control_codes.hpp"
#include "platform/cp437.hpp"

#include <algorithm>

namespace nelmo::frontend {

using namespace platform;
using namespace platform::posix;

namespace {

constexpr std::uint8_t enter = 0x0D;
using control::backspace;
using control::escape;
constexpr int field_width = 24;
constexpr std::uint8_t field_attribute = 0x70;

constexpr PrefixHelp view_lines[] = {
    {"PgUp, PgDn",            "a page back or forward"                    },
    {"Up, Down, Left, Right", "move the cursor; the view follows it"      },
    {"Home, End",             "the oldest line, the newest"               },
    {"/ or ?, a text, Enter", "search forward or back; n and N repeat"    },
    {"v, then moves",         "start a selection and extend it"           },
    {"y or Enter",            "copy the selection to the clipboard, leave"},
    {"t",                     "each line's time in a gutter, on or off"   },
    {"Esc or q",              "leave the view"                            },
    {"the mouse wheel",       "three lines back or forward"               },
};

Key character(char c) {
    return Key{static_cast<std::uint8_t>(c), 0};
}

Key extended(std::uint8_t scan) {
    return Key{0, scan};
}

// Works in signed numbers so that a step back past zero is clamped instead of wrapping: 3 moved by
// -24 with a low of 0 gives -21, then 0. The low must not exceed the high.
std::uint64_t moved(std::uint64_t value, std::int64_t by, std::uint64_t low, std::uint64_t high) {
    const std::int64_t target = static_cast<std::int64_t>(value) + by;
    return std::clamp(target, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high));
}

// Swaps the three-bit foreground and background colours and leaves bits 3 and 7 where they are:
// 0x07 becomes 0x70, and 0x1E becomes 0x69.
std::uint8_t reversed(std::uint8_t attribute) {
    return static_cast<std::uint8_t>((attribute & 0x07) << 4 | (attribute >> 4 & 0x07) |
                                     (attribute & 0x88));
}

bool blank(const Cell& cell) {
    return cell.code == ' ' || cell.code == 0x00;
}

} // namespace

// The keys of the view outside the search prompt. handle takes the first row whose key matches and
// beeps when there is none, so a new command needs a row here and a method of the same signature.
const HistoryView::KeyRow HistoryView::key_rows[] = {
    {extended(scan::up),                         &HistoryView::cursor_up             },
    {extended(scan::down),                       &HistoryView::cursor_down           },
    {extended(scan::left),                       &HistoryView::cursor_left           },
    {extended(scan::right),                      &HistoryView::cursor_right          },
    {extended(scan::page_up),                    &HistoryView::page_back             },
    {extended(scan::ctrl_page_up),               &HistoryView::page_back             },
    {extended(frontend_scan::history_page_back), &HistoryView::page_back             },
    {extended(scan::page_down),                  &HistoryView::page_forward          },
    {extended(scan::ctrl_page_down),             &HistoryView::page_forward          },
    {extended(frontend_scan::history_line_back), &HistoryView::line_back             },
    {extended(frontend_scan::wheel_back),        &HistoryView::wheel_back            },
    {extended(frontend_scan::wheel_forward),     &HistoryView::wheel_forward         },
    {extended(scan::home),                       &HistoryView::to_oldest             },
    {extended(scan::ctrl_home),                  &HistoryView::to_oldest             },
    {extended(scan::end),                        &HistoryView::to_newest             },
    {extended(scan::ctrl_end),                   &HistoryView::to_newest             },
    {character('/'),                             &HistoryView::prompt_forward        },
    {character('?'),                             &HistoryView::prompt_back           },
    {character('n'),                             &HistoryView::repeat_search         },
    {character('N'),                             &HistoryView::repeat_search_reversed},
    {character('v'),                             &HistoryView::toggle_selection      },
    {character('y'),                             &HistoryView::copy_selection        },
    {Key{enter, 0},                              &HistoryView::copy_selection        },
    {Key{escape, 0},                             &HistoryView::leave                 },
    {character('q'),                             &HistoryView::leave                 },
    {character('t'),                             &HistoryView::toggle_times          },
};

std::span<const PrefixHelp> history_view_help() {
    return view_lines;
}

void HistoryView::open(const PageCells& screen, CursorPosition cursor,
                       const PageCharacters* characters,
                       const std::array<std::optional<TimePoint>, rows>& completed) {
    open_ = true;
    end_ = history_.end();
    if (!screen_) screen_ = std::make_unique<Screen>();
    std::copy_n(screen.begin(), rows, screen_->cells.begin());
    screen_->times = completed;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < screen_columns; ++c) {
            screen_->characters[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                characters != nullptr
                    ? (*characters)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]
                    : platform::cp437_to_unicode(screen[r][c].code);
        }
    }
    top_ = end_;
    // A cursor on the status row lies outside the view and is brought up to the last copied row.
    cursor_ = ViewPosition{end_ + static_cast<std::uint64_t>(std::clamp(cursor.row, 0, rows - 1)),
                           std::clamp(cursor.column, 0, last_column)};
    anchor_.reset();
    match_.reset();
    prompting_ = false;
    message_.clear();
    ++generation_;
}

ViewOutcome HistoryView::handle(Key key) {
    ViewOutcome outcome;
    if (!open_) return outcome;
    // The ring may have dropped lines since the last key, so the positions are made valid before
    // an action reads lines through them.
    settle();
    // A message such as a failed search stays on the bottom row until the next key.
    message_.clear();
    if (prompting_) {
        prompt_key(key, outcome);
    } else {
        const auto* row = std::find_if(std::begin(key_rows), std::end(key_rows),
                                       [&](const KeyRow& r) { return r.key == key; });
        if (row == std::end(key_rows)) {
            outcome.beep = true;
        } else {
            (this->*row->act)(outcome);
        }
    }
    if (outcome.closed) open_ = false;
    ++generation_;
    return outcome;
}

// Lines the ring dropped since the view opened are gone from its top.
std::uint64_t HistoryView::first_line() const {
    // The cap at end_ matters when the ring has moved past everything the view could reach: with
    // end_ at 500 and the oldest line now 620, the copied screen from 500 on is still there to
    // show.
    return std::min(history_.oldest(), end_);
}

Row HistoryView::line(std::uint64_t number) const {
    // The number must lie between first_line() and last_line(), or the index leaves the copied
    // rows. The row is returned by value, and callers that bind it to a const reference keep that
    // copy alive.
    if (number >= end_) return screen_->cells[static_cast<std::size_t>(number - end_)];
    return history_.line(number);
}

char32_t HistoryView::host_character(std::uint64_t number, int column) const {
    if (number >= end_) {
        return screen_
            ->characters[static_cast<std::size_t>(number - end_)][static_cast<std::size_t>(column)];
    }
    return history_.character(number, column);
}

// Pulls the positions back into the lines that still exist. The cursor and the selection's anchor
// move to the start of the first line, which shortens the selection, while a match is forgotten
// because its text is gone. The clamp is valid because first_line() is at most end_.
void HistoryView::settle() {
    const std::uint64_t first = first_line();
    top_ = std::clamp(top_, first, newest_top());
    if (cursor_.line < first) cursor_ = ViewPosition{first, 0};
    if (anchor_ && anchor_->line < first) anchor_ = ViewPosition{first, 0};
    if (match_ && match_->line < first) match_.reset();
    reveal_cursor();
}

// Scrolls by the least that shows the cursor: with the top at 100 and the cursor on 130, the top
// becomes 107 and the cursor sits on the last of 24 rows.
void HistoryView::reveal_cursor() {
    if (cursor_.line < top_) top_ = cursor_.line;
    if (cursor_.line > top_ + rows - 1) top_ = cursor_.line - (rows - 1);
}

// Scrolls the view, the cursor staying on its row of the screen; at either end, where the view
// cannot move, the cursor goes instead.
void HistoryView::scroll_by(std::int64_t lines) {
    const std::uint64_t before = top_;
    top_ = moved(top_, lines, first_line(), newest_top());
    // The distance really moved can be shorter than the one asked for: a page of 24 back from 10
    // lines below the oldest moves 10, and the cursor moves the same 10. The next page back moves
    // nothing, so the cursor goes to the oldest line instead.
    const auto done = static_cast<std::int64_t>(top_) - static_cast<std::int64_t>(before);
    if (done == 0) {
        move_cursor_lines(lines);
        return;
    }
    cursor_.line = moved(cursor_.line, done, first_line(), last_line());
}

void HistoryView::move_cursor_lines(std::int64_t lines) {
    cursor_.line = moved(cursor_.line, lines, first_line(), last_line());
    reveal_cursor();
}

void HistoryView::cursor_up(ViewOutcome&) {
    move_cursor_lines(-1);
}

void HistoryView::cursor_down(ViewOutcome&) {
    move_cursor_lines(1);
}

void HistoryView::cursor_left(ViewOutcome&) {
    cursor_.column = std::max(cursor_.column - 1, 0);
}

void HistoryView::cursor_right(ViewOutcome&) {
    cursor_.column = std::min(cursor_.column + 1, last_column);
}

void HistoryView::page_back(ViewOutcome&) {
    scroll_by(-page_lines);
}

void HistoryView::page_forward(ViewOutcome&) {
    scroll_by(page_lines);
}

void HistoryView::line_back(ViewOutcome&) {
    scroll_by(-1);
}

void HistoryView::wheel_back(ViewOutcome&) {
    scroll_by(-wheel_lines);
}

void HistoryView::wheel_forward(ViewOutcome&) {
    scroll_by(wheel_lines);
}

void HistoryView::to_oldest(ViewOutcome&) {
    top_ = first_line();
    cursor_ = ViewPosition{top_, 0};
}

// The newest line is the last row of the screen as copied at opening; lines that arrived since are
// not reached until the view is opened again.
void HistoryView::to_newest(ViewOutcome&) {
    top_ = newest_top();
    cursor_ = ViewPosition{last_line(), 0};
}

void HistoryView::prompt_forward(ViewOutcome&) {
    prompting_ = true;
    prompt_forward_ = true;
    // The pattern in use is left alone, so giving up the prompt keeps the last search for n and N.
    prompt_text_.clear();
}

void HistoryView::prompt_back(ViewOutcome&) {
    prompting_ = true;
    prompt_forward_ = false;
    prompt_text_.clear();
}

void HistoryView::repeat_search(ViewOutcome& outcome) {
    search(pattern_forward_, outcome);
}

void HistoryView::repeat_search_reversed(ViewOutcome& outcome) {
    // The stored direction does not change, so pressing N again goes on the same way.
    search(!pattern_forward_, outcome);
}

// The selection runs from the anchor to the cursor with both ends included, so it starts as the
// single cell under the cursor and grows as the cursor moves.
void HistoryView::toggle_selection(ViewOutcome&) {
    if (anchor_) {
        anchor_.reset();
    } else {
        anchor_ = cursor_;
    }
}

void HistoryView::copy_selection(ViewOutcome& outcome) {
    if (!anchor_) {
        outcome.beep = true;
        return;
    }
    // This can be empty when the selected cells are blank; the view still closes, and the frontend
    // then writes no clipboard sequence.
    outcome.copied = selection_text();
    outcome.closed = true;
}

ViewOutcome HistoryView::close() {
    ViewOutcome outcome;
    // A view already closed reports nothing closed, so the caller does not switch the mouse off a
    // second time.
    if (!open_) return outcome;
    open_ = false;
    prompting_ = false;
    outcome.closed = true;
    ++generation_;
    return outcome;
}

void HistoryView::leave(ViewOutcome& outcome) {
    // The open flag is cleared by handle once the action returns.
    outcome.closed = true;
}

// The text of a search, typed on the bottom row: Enter searches (an empty text repeats the
// last one), Esc gives up, Backspace on an empty text too.
void HistoryView::prompt_key(Key key, ViewOutcome& outcome) {
    if (key.extended() ||
        (key.code < 0x20 && key.code != enter && key.code != escape && key.code != backspace)) {
        outcome.beep = true;
        return;
    }
    if (key.code == escape || (key.code == backspace && prompt_text_.empty())) {
        prompting_ = false;
    } else if (key.code == backspace) {
        prompt_text_.pop_back();
    } else if (key.code == enter) {
        prompting_ = false;
        if (!prompt_text_.empty()) pattern_ = prompt_text_;
        pattern_forward_ = prompt_forward_;
        search(pattern_forward_, outcome);
    } else if (prompt_text_.size() + 1 < screen_columns - 1) {
        // The limit leaves room for the leading / or ? and for the cursor after the text: on 80
        // columns the text stops at 78 characters and the cursor stands in the last column.
        prompt_text_ += static_cast<char>(key.code);
    } else {
        outcome.beep = true;
    }
}

// Puts the cursor on the next match from it; a match off the screen comes to its middle.
void HistoryView::search(bool forward, ViewOutcome& outcome) {
    if (pattern_.empty()) {
        outcome.beep = true;
        return;
    }
    const auto found = find(cursor_, forward);
    if (!found) {
        outcome.beep = true;
        message_ = "Not found: " + pattern_;
        // The cursor stays where it was, but the highlight of the earlier match goes, since the
        // pattern may have changed and gives the highlight its width.
        match_.reset();
        return;
    }
    cursor_ = *found;
    match_ = *found;
    if (found->line < top_ || found->line > top_ + rows - 1) {
        top_ = moved(found->line, -(rows / 2), first_line(), newest_top());
    }
}

// The start line past the cursor, every other line in turn (wrapping at the end), then the
// start line again on the cursor's other side.
std::optional<ViewPosition> HistoryView::find(ViewPosition from, bool forward) const {
    const std::uint64_t first = first_line();
    const std::uint64_t count = last_line() - first + 1;
    const Row& start = line(from.line);
    // Starts one column beyond the cursor so that a repeated search leaves the match it stands on.
    // At the edge of the row the range is empty and match_in returns nothing.
    const auto here = forward ? match_in(start, from.column + 1, last_column, true)
                              : match_in(start, 0, from.column - 1, false);
    if (here) return ViewPosition{from.line, *here};
    for (std::uint64_t k = 1; k < count; ++k) {
        const std::uint64_t step = forward ? k : count - k;
        const std::uint64_t n = first + (from.line - first + step) % count;
        if (const auto column = match_in(line(n), 0, last_column, forward)) {
            return ViewPosition{n, *column};
        }
    }
    // The cursor's own column is included this time, so a sole match under the cursor is found
    // again instead of being reported as not found.
    const auto again = forward ? match_in(start, 0, from.column, true)
                               : match_in(start, from.column, last_column, false);
    if (again) return ViewPosition{from.line, *again};
    return std::nullopt;
}

// The first (or, going back, the last) column in from..to where the text starts.
std::optional<int> HistoryView::match_in(const Row& row, int from, int to, bool forward) const {
    for (int i = 0; i <= to - from; ++i) {
        const int column = forward ? from + i : to - i;
        if (matches_at(row, column)) return column;
    }
    return std::nullopt;
}

bool HistoryView::matches_at(const Row& row, int column) const {
    // The text must fit in the row from this column. match_in may therefore offer columns up to
    // the edge without reading beyond it.
    if (column < 0 || column + static_cast<int>(pattern_.size()) > screen_columns) return false;
    const bool fold =
        std::none_of(pattern_.begin(), pattern_.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        auto want = static_cast<std::uint8_t>(pattern_[i]);
        auto have = row[column + static_cast<int>(i)].code;
        // Folding covers A to Z; other CP437 codes must be equal.
        if (fold && have >= 'A' && have <= 'Z') have = static_cast<std::uint8_t>(have - 'A' + 'a');
        if (fold && want >= 'A' && want <= 'Z') want = static_cast<std::uint8_t>(want - 'A' + 'a');
        if (want != have) return false;
    }
    return true;
}

// From the selection's first cell to its last, a line break between lines, each line's
// trailing blanks left out.
std::string HistoryView::selection_text() const {
    const ViewPosition from = std::min(*anchor_, cursor_);
    const ViewPosition to = std::max(*anchor_, cursor_);
    std::string text;
    for (std::uint64_t n = from.line; n <= to.line; ++n) {
        const Row& row = line(n);
        const int start = n == from.line ? from.column : 0;
        int stop = n == to.line ? to.column : last_column;
        // On a blank line stop ends just before start, so no characters are added but its line
        // break still is.
        while (stop >= start && blank(row[stop]))
            --stop;
        // Copies the characters kept beside the cells, not the cells' own codes.
        for (int c = start; c <= stop; ++c)
            append_utf8(text, host_character(n, c));
        if (n != to.line) text += '\n';
    }
    return text;
}

bool HistoryView::highlighted(ViewPosition at) const {
    if (anchor_) {
        const ViewPosition from = std::min(*anchor_, cursor_);
        const ViewPosition to = std::max(*anchor_, cursor_);
        if (at >= from && at <= to) return true;
    }
    // The width comes from the current pattern. That holds because prompt_key searches as soon as
    // it changes the pattern, and the search either replaces the match or clears it.
    return match_ && at.line == match_->line && at.column >= match_->column &&
           at.column < match_->column + static_cast<int>(pattern_.size());
}

void HistoryView::compose(const Row& status_row, PageCells& frame) {
    // Painting may come long after the last key, with lines dropped in between, so the positions
    // are settled here too.
    settle();
    for (int r = 0; r < rows; ++r) {
        const std::uint64_t n = top_ + static_cast<std::uint64_t>(r);
        const Row& source = line(n);
        const int gutter = times_shown_ ? gutter_width : 0;
        for (int c = gutter; c < screen_columns; ++c) {
            // The gutter shifts the text right and hides the row's last nine columns. Cursor,
            // selection and match keep counting in the line's own columns, hence the subtraction
            // here and for the highlight.
            Cell cell = source[c - gutter];
            if (highlighted(ViewPosition{n, c - gutter})) cell.attribute = reversed(cell.attribute);
            frame[r][c] = cell;
        }
        if (times_shown_) put_gutter(n, frame[r]);
    }
    compose_bottom_row(status_row, frame[rows]);
}

void HistoryView::compose_bottom_row(const Row& status_row, Row& out) const {
    if (prompting_ || !message_.empty()) {
        out.fill(Cell{' ', normal_video});
        const std::string text =
            prompting_ ? (prompt_forward_ ? "/" : "?") + prompt_text_ : message_;
        put_text(out, 0, text, normal_video);
        return;
    }
    out = status_row;
    std::string field = field_text();
    // Padding to a fixed width covers what the status row had there, however short the numbers
    // are.
    field.resize(field_width, ' ');
    put_text(out, 0, field, field_attribute);
}

// The time a line was completed: kept with it in the history, or taken from the screen's rows
// when the view opened.
std::optional<TimePoint> HistoryView::line_time(std::uint64_t number) const {
    if (number >= end_) return screen_->times[static_cast<std::size_t>(number - end_)];
    // The history is asked for a time just for a line it still holds; otherwise the gutter stays
    // blank.
    if (!history_.holds(number)) return std::nullopt;
    return history_.completed_at(number);
}

void HistoryView::put_gutter(std::uint64_t number, Row& out) const {
    const auto time = line_time(number);
    // Keeps eight characters of the mark, and the resize adds the blank that parts it from the
    // text. A line without a time gets nine blanks.
    std::string text = time ? mark_(*time).substr(0, gutter_width - 1) : "";
    text.resize(gutter_width, ' ');
    put_text(out, 0, text, normal_video);
}

void HistoryView::toggle_times(ViewOutcome&) {
    times_shown_ = !times_shown_;
    ++generation_;
}

CursorPosition HistoryView::cursor_on_screen() const {
    if (prompting_) {
        return CursorPosition{rows,
                              std::min(1 + static_cast<int>(prompt_text_.size()), last_column)};
    }
    // This method cannot settle the view, so it clamps for itself. With the gutter on, column 75
    // would land on 84 and is held at the last column.
    const std::uint64_t row = cursor_.line >= top_ ? cursor_.line - top_ : 0;
    const int column = cursor_.column + (times_shown_ ? gutter_width : 0);
    return CursorPosition{static_cast<int>(std::min<std::uint64_t>(row, rows - 1)),
                          std::min(column, last_column)};
}

std::string HistoryView::field_text() const {
    const std::uint64_t first = first_line();
    const std::uint64_t top = std::clamp(top_, first, newest_top());
    return "HISTORY " + std::to_string(end_ - top) + "/" + std::to_string(end_ - first);
}

} // namespace nelmo::frontend
