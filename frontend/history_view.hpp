// The history view: the kept lines and, below them, the terminal screen as it was when the
// view opened, moved through with the cursor keys, searched, and a selection copied out. The
// emulator goes on behind it; the view reads the history and changes nothing.
#pragma once

#include "frontend/time_mark.hpp"
#include "platform/history.hpp"
#include "platform/platform.hpp"
#include "platform/posix/keys/key_decoder.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace nelmo::frontend {

using platform::Cell;
using platform::CursorPosition;
using platform::History;
using platform::Key;
using platform::PageCells;
using platform::PageCharacters;
using platform::Row;
using platform::RowCharacters;
using platform::screen_columns;
using platform::screen_rows;
using platform::posix::PrefixHelp;

// A place in the view: a line number of the history (numbers from History::end() on are the
// rows of the screen the view opened over) and a column.
struct ViewPosition {
    std::uint64_t line = 0;
    int column = 0;
    friend auto operator<=>(const ViewPosition&, const ViewPosition&) = default;
};

// What a key did that the frontend carries out.
struct ViewOutcome {
    bool closed = false;
    bool beep = false;
    std::string copied; // UTF-8 for the clipboard, empty when nothing was copied
};

class HistoryView {
  public:
    static constexpr int rows = screen_rows - 1; // the status row stays the frontend's
    static constexpr int page_lines = rows;
    static constexpr int wheel_lines = 3;

    explicit HistoryView(const History& history) : HistoryView(history, time_of_day_mark) {}

    bool is_open() const { return open_; }
    // The text of a line's time in the gutter (HH:MM:SS first).
    using Mark = std::function<std::string(platform::TimePoint)>;
    static constexpr int gutter_width = 9; // "HH:MM:SS "

    explicit HistoryView(const History& history, Mark mark)
        : history_(history), mark_(std::move(mark)) {}

    // Opens over the terminal screen's rows 0-23, the cursor where the screen's cursor is.
    // `characters`, when given, are what the host sent for the screen's cells (see
    // VideoMemory::characters); the copy gives them back. `completed` holds when a line feed
    // left each of those rows.
    void open(const PageCells& screen, CursorPosition cursor,
              const PageCharacters* characters = nullptr,
              const std::array<std::optional<platform::TimePoint>, rows>& completed = {});
    ViewOutcome handle(Key key);
    // Closes it whatever it was doing (a search prompt included).
    ViewOutcome close();

    // The picture: the view's rows over rows 0-23, and row 24 taken from `status_row` with the
    // view's field over its start, or the search prompt, or a message.
    void compose(const Row& status_row, PageCells& frame);
    CursorPosition cursor_on_screen() const;
    // "HISTORY n/m": n lines back from the newest, m lines reachable.
    std::string field_text() const;
    // Changes with everything that changes the picture apart from the status row.
    std::uint64_t generation() const { return generation_; }

  private:
    struct KeyRow {
        Key key;
        void (HistoryView::*act)(ViewOutcome&);
    };
    static const KeyRow key_rows[];

    std::uint64_t first_line() const;
    std::uint64_t last_line() const { return end_ + rows - 1; }
    std::uint64_t newest_top() const { return end_; }
    Row line(std::uint64_t number) const;
    // The character a cell of a line stands for.
    char32_t host_character(std::uint64_t number, int column) const;
    void settle();
    void reveal_cursor();
    void scroll_by(std::int64_t lines);
    void move_cursor_lines(std::int64_t lines);

    void cursor_up(ViewOutcome&);
    void cursor_down(ViewOutcome&);
    void cursor_left(ViewOutcome&);
    void cursor_right(ViewOutcome&);
    void page_back(ViewOutcome&);
    void page_forward(ViewOutcome&);
    void line_back(ViewOutcome&);
    void wheel_back(ViewOutcome&);
    void wheel_forward(ViewOutcome&);
    void to_oldest(ViewOutcome&);
    void to_newest(ViewOutcome&);
    void prompt_forward(ViewOutcome&);
    void prompt_back(ViewOutcome&);
    void repeat_search(ViewOutcome&);
    void repeat_search_reversed(ViewOutcome&);
    void toggle_selection(ViewOutcome&);
    void copy_selection(ViewOutcome&);
    void leave(ViewOutcome&);
    void toggle_times(ViewOutcome&);
    std::optional<platform::TimePoint> line_time(std::uint64_t number) const;
    void put_gutter(std::uint64_t number, Row& out) const;

    void prompt_key(Key key, ViewOutcome& outcome);
    void search(bool forward, ViewOutcome& outcome);
    std::optional<ViewPosition> find(ViewPosition from, bool forward) const;
    std::optional<int> match_in(const Row& row, int from, int to, bool forward) const;
    bool matches_at(const Row& row, int column) const;
    std::string selection_text() const;
    bool highlighted(ViewPosition at) const;
    void compose_bottom_row(const Row& status_row, Row& out) const;

    const History& history_;
    Mark mark_;
    bool open_ = false;
    bool times_shown_ = false;
    std::uint64_t end_ = 0; // History::end() when the view opened
    // The terminal screen's rows as the view opened: below the history's lines. Taken at the
    // first opening, as a terminal whose view is never opened needs none of it.
    struct Screen {
        std::array<Row, rows> cells{};
        std::array<RowCharacters, rows> characters{};
        std::array<std::optional<platform::TimePoint>, rows> times{};
    };
    std::unique_ptr<Screen> screen_;
    std::uint64_t top_ = 0;
    ViewPosition cursor_{};
    std::optional<ViewPosition> anchor_;
    std::string pattern_; // CP437 codes
    bool pattern_forward_ = true;
    std::optional<ViewPosition> match_;
    bool prompting_ = false;
    bool prompt_forward_ = true;
    std::string prompt_text_;
    std::string message_;
    std::uint64_t generation_ = 0;
};

// One line of the key list that `--help`, the README and the manual show.
std::span<const PrefixHelp> history_view_help();

} // namespace nelmo::frontend
