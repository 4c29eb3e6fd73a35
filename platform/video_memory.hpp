// The PC text screen: two pages of 80x25 cells (CP437 code, attribute) with a cursor each,
// the cursor shape and the visible page, and the history of the lines that scrolled off the
// top of the terminal screen. Shared by the virtual and the POSIX platform; the emulation
// keeps no copy of the screen and reads cells back from here.
#pragma once

#include "platform/screen_geometry.hpp"
#include "platform/time_point.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace nelmo::platform {

class History;
class Clock;

struct Cell {
    std::uint8_t code = 0x20;
    std::uint8_t attribute = normal_video;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorPosition {
    int row = 0;
    int column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Rows and columns inclusive, as the BIOS scroll calls take them.
struct Window {
    int top = 0;
    int left = 0;
    int bottom = screen_rows - 1;
    int right = screen_columns - 1;
};

using Row = std::array<Cell, screen_columns>;
using PageCells = std::array<Row, screen_rows>;

// The character a host sent for a cell that shows it only as a near glyph or the
// replacement: it stands for the cell while the cell still holds what was drawn for it.
struct CellOriginal {
    char32_t character = 0;
    Cell drawn{};
};
using OriginalRow = std::array<CellOriginal, screen_columns>;
using RowCharacters = std::array<char32_t, screen_columns>;
using PageCharacters = std::array<RowCharacters, screen_rows>;

// Whether a noted character still stands for the cell: the cell holds what was drawn for it.
inline bool stands_for(const CellOriginal& original, const Cell& cell) {
    return original.character != 0 && original.drawn == cell;
}
// The character a cell stands for: the host's, where noted and still valid, else its glyph.
char32_t cell_character(const Cell& cell, const CellOriginal& original);

inline constexpr std::array<std::uint8_t, screen_rows> rows_in_order = [] {
    std::array<std::uint8_t, screen_rows> order{};
    for (int r = 0; r < screen_rows; ++r)
        order[r] = static_cast<std::uint8_t>(r);
    return order;
}();

// Told of each line that leaves the top of the terminal screen, and when a line feed left it.
class LineObserver {
  public:
    virtual ~LineObserver() = default;
    virtual void line_left(const Row& row, TimePoint completed) = 0;
};

class VideoMemory {
  public:
    // The cursor moved, clamped to the page; a line feed on the terminal page stamps the row
    // it left. Inline: nearly every received byte moves the cursor.
    void set_cursor(int page, int row, int column) {
        auto& cursor = pages_[clamp_page(page)].cursor;
        const CursorPosition from = cursor;
        cursor.row = std::clamp(row, 0, screen_rows - 1);
        cursor.column = std::clamp(column, 0, screen_columns - 1);
        ++generation_;
        if (clamp_page(page) == terminal_page && fed_a_line(from, cursor)) {
            stamp_completed(from.row);
        }
    }
    // The cursor moved along its row to `column`, which the caller keeps on the row: a move
    // that feeds no line and needs no clamping.
    void set_cursor_column(int page, int column) {
        pages_[clamp_page(page)].cursor.column = column;
        ++generation_;
    }
    CursorPosition get_cursor(int page) const { return pages_[clamp_page(page)].cursor; }
    void set_cursor_shape(std::uint16_t shape);
    std::uint16_t cursor_shape() const { return cursor_shape_; }
    void select_page(int page);
    int visible_page() const { return visible_page_; }

    // Scroll a window of the visible page; count 0 or at least the window's height blanks it.
    void scroll_up(const Window& window, int count, std::uint8_t fill_attribute);
    void scroll_down(const Window& window, int count, std::uint8_t fill_attribute);
    // A scroll by 0: blanks the window of the visible page.
    void blank_window(const Window& window, std::uint8_t fill_attribute);
    // Blanks columns left..right of one row of the visible page, as blank_window would, for a
    // caller that keeps them on the screen (left <= right): no clamping.
    void blank_in_row(int row, int left, int right, std::uint8_t fill_attribute);

    Cell read_cell(int page) const;
    // Writes `count` copies at the cursor, continuing along the row; the cursor does not move.
    void write_cells(int page, std::uint8_t code, std::uint8_t attribute, int count = 1);
    // As write_cells, keeping each cell's attribute.
    void write_chars(int page, std::uint8_t code, int count = 1);
    // Teletype output on the visible page: CR, LF, BS act; other codes are written with the
    // cell's attribute kept and the cursor advanced, wrapping and scrolling the whole page.
    // Returns true for BEL, which the caller sounds.
    bool teletype(std::uint8_t code);

    const Cell& cell(int page, int row, int column) const {
        return pages_[clamp_page(page)].row(row)[column];
    }
    Cell& cell(int page, int row, int column) {
        ++generation_;
        return pages_[clamp_page(page)].row(row)[column];
    }
    const Row& row(int page, int row) const { return pages_[clamp_page(page)].row(row); }
    Row& row(int page, int row) {
        ++generation_;
        return pages_[clamp_page(page)].row(row);
    }
    // The page's cells in screen order, as a copy.
    PageCells cells(int page) const;
    // The characters the host sent for the page's cells, in screen order.
    PageCharacters characters(int page) const;
    // The cell at row, column is drawn as `drawn` for `character`, which it shows only in part.
    void note_original(int page, int row, int column, char32_t character, Cell drawn);

    // Bumped by every change, so a frontend can skip painting an unchanged screen.
    std::uint64_t generation() const { return generation_; }

    // Where the lines that scroll off the top of the terminal screen go; none by default.
    void keep_history_in(History* history) { history_ = history; }
    // The clock that stamps each row of the terminal page with the moment a line feed leaves
    // it (the cursor going down from it, or the whole screen scrolling under it); none by
    // default, and then no row has a time.
    void stamp_lines_with(Clock* clock) { clock_ = clock; }
    // Told of each line that leaves the top of the terminal screen; none by default.
    void tell_lines_to(LineObserver* observer) { observer_ = observer; }
    // When a line feed last left the terminal page's row, none since the row was blanked.
    std::optional<TimePoint> completed_at(int row) const;

  private:
    // Rows are stored in any order: `order` names the stored row shown on each screen row, so a
    // scroll of whole rows moves indices instead of cells.
    struct Page {
        PageCells rows{};
        // By stored row, as `rows`; taken at the first character noted for the page, as most
        // sessions show none in part.
        std::unique_ptr<std::array<OriginalRow, screen_rows>> originals;
        std::array<std::uint8_t, screen_rows> order = rows_in_order;
        // By stored row, as `rows`: the moment a line feed left it, none since it was blanked.
        std::array<std::optional<TimePoint>, screen_rows> completed{};
        CursorPosition cursor{};
        Row& row(int r) { return rows[order[r]]; }
        const Row& row(int r) const { return rows[order[r]]; }
        // None while nothing was noted for the page.
        const OriginalRow* original_row(int r) const {
            return originals ? &(*originals)[order[r]] : nullptr;
        }
        OriginalRow& noted_row(int r);
    };
    static int clamp_page(int page) { return page == 1 ? 1 : 0; }
    bool pushes_off_the_top(const Window& window, int count) const;
    void stamp_completed(int row);
    // Every scroll up of whole rows of a page: rows top..bottom move up by count.
    static void scroll_rows_up(Page& page, int top, int bottom, int count);
    static void scroll_rows_down(Page& page, int top, int bottom, int count);
    static void blank_rows(Page& page, const Window& window, int from_row, int to_row,
                           std::uint8_t fill_attribute);
    void erase_rows(Page& page, const Window& window, int from_row, int to_row,
                    std::uint8_t fill_attribute);
    // A line feed takes the cursor one row down in its column (after a carriage return, column
    // 0 to column 0), and the wrap at the margin from the last column to the first. A
    // full-screen program's jumps from row to row change the column, so its rows get no time.
    static bool fed_a_line(CursorPosition from, CursorPosition to) {
        if (to.row != from.row + 1 || to.row > last_terminal_row) return false;
        return to.column == from.column || (from.column == last_column && to.column == 0);
    }

    std::array<Page, page_count> pages_{};
    std::uint16_t cursor_shape_ = 0x0607;
    int visible_page_ = 0;
    std::uint64_t generation_ = 0;
    History* history_ = nullptr;
    Clock* clock_ = nullptr;
    LineObserver* observer_ = nullptr;
};

} // namespace nelmo::platform
