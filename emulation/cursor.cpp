// Cursor moves, erasing, scrolling and line and character editing, straight on the screen.
// DECSTBM that would leave the screen (Pb > 24) or put the top below the bottom (Pt > Pb) is
// ignored; a region of one row is kept, and a line feed there blanks it.
#include "emulation/cursor.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "screen/text_screen.hpp"

#include <algorithm>

namespace nelmo::emulation {

namespace {

using platform::Window;

// Carries out the cursor, erase, scroll and edit sequences on the terminal page. Handlers take
// their numbers from the emulator's params, where 0 stands for a default, and work from the cursor
// the video holds, with rows and columns counted from 0. Two row ranges are kept apart: the limits
// bound vertical moves, homing and display erasing, while the margins bound scrolling and line
// insertion or deletion. Setting the margins leaves the limits alone; restoring a saved cursor
// brings back limits but not margins.
constexpr int page = screen::terminal_page;
using platform::last_column;
using platform::last_terminal_row;
using platform::terminal_rows;
constexpr int columns = platform::screen_columns;

platform::CursorPosition cursor(const core::Terminal& t) {
    return t.video.get_cursor(page);
}

void move_cursor(core::Terminal& t, int row, int column) {
    t.video.set_cursor(page, row, column);
}

// Pn with 0 taken as 1.
int count(const core::Terminal& t) {
    return std::max<int>(t.emulator.params[0], 1);
}

void blank(core::Terminal& t, const Window& window) {
    screen::clear_window(t, window);
}

void blank_rows(core::Terminal& t, int top, int bottom) {
    // An empty range is normal here: erasing up to a cursor on the top limit asks for rows
    // top_limit to top_limit - 1.
    if (top <= bottom) blank(t, Window{top, 0, bottom, last_column});
}

// Columns left..right of row r, straight to the row's cells.
void blank_in_row(core::Terminal& t, int r, int left, int right) {
    t.video.blank_in_row(r, left, right, blank_attribute(t));
}

void erase_to_end_of_line(core::Terminal& t, int r, int c) {
    blank_in_row(t, r, c, last_column);
}

bool inside_region(const core::Terminal& t, int r) {
    return r >= t.emulator.top_margin && r <= t.emulator.bottom_margin;
}

Window region_from(const core::Terminal& t, int top) {
    return Window{top, 0, t.emulator.bottom_margin, last_column};
}

void scroll_region_down(core::Terminal& t) {
    t.video.scroll_down(region_from(t, t.emulator.top_margin), 1, blank_attribute(t));
}

} // namespace

void cursor_up(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    move_cursor(t, std::max(r - count(t), int{t.emulator.top_limit}), c);
}

void cursor_down(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    move_cursor(t, std::min(r + count(t), int{t.emulator.bottom_limit}), c);
}

void cursor_forward(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    move_cursor(t, r, std::min(c + count(t), last_column));
}

void cursor_backward(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    move_cursor(t, r, std::max(c - count(t), 0));
}

// Addresses the whole screen, ignoring limits and margins. Parameters 0;0 give row 0, column 0,
// and 5;200 gives row 4, column 79.
void cursor_position(core::Terminal& t, std::uint8_t) {
    const auto& p = t.emulator.params;
    const int row = std::clamp<int>(p[0], 1, terminal_rows) - 1;
    const int column = std::clamp<int>(p[1], 1, columns) - 1;
    move_cursor(t, row, column);
}

void erase_in_display(core::Terminal& t, std::uint8_t) {
    const auto& e = t.emulator;
    const auto [r, c] = cursor(t);
    switch (e.params[0]) {
    case 0:
        erase_to_end_of_line(t, r, c);
        blank_rows(t, r + 1, e.bottom_limit);
        return;
    case 1:
        blank_rows(t, e.top_limit, r - 1);
        blank_in_row(t, r, 0, c);
        return;
    // Other values clear all rows within the limits and leave the cursor where it is.
    default: erase_cursor_region(t); return;
    }
}

void erase_in_line(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    switch (t.emulator.params[0]) {
    case 0: erase_to_end_of_line(t, r, c); return;
    case 1: blank_in_row(t, r, 0, c); return;
    default: blank_in_row(t, r, 0, last_column); return;
    }
}

void insert_lines(core::Terminal& t, std::uint8_t) {
    const int r = cursor(t).row;
    if (!inside_region(t, r)) return;
    // Read before the scroll, which overwrites the cursor's row; the new lines take this
    // attribute, whereas delete_lines fills with the screen's own colours.
    const std::uint8_t fill = t.video.read_cell(page).attribute;
    t.video.scroll_down(region_from(t, r), count(t), fill);
}

void delete_lines(core::Terminal& t, std::uint8_t) {
    const int r = cursor(t).row;
    if (!inside_region(t, r)) return;
    t.video.scroll_up(region_from(t, r), count(t), blank_attribute(t));
}

void insert_characters(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    const int n = count(t);
    // Past this test at least one cell is left to shift, so the iterators below stay inside the
    // row. From column 70, a count of 9 still moves one cell; 10 covers the rest of the row and
    // simply erases it.
    if (c + n > last_column) {
        erase_to_end_of_line(t, r, c);
        return;
    }
    auto& row = t.video.row(page, r);
    const std::uint8_t fill = row[c].attribute;
    // Source and destination overlap to the right, so the copy runs from the end. With c = 10 and
    // n = 3, columns 10-76 go to 13-79, the old 77-79 are lost and 10-12 become blank.
    std::copy_backward(row.begin() + c, row.begin() + (columns - n), row.end());
    std::fill_n(row.begin() + c, n, platform::Cell{' ', fill});
}

void delete_characters(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    const int n = count(t);
    if (c + n > last_column) {
        erase_to_end_of_line(t, r, c);
        return;
    }
    auto& row = t.video.row(page, r);
    const std::uint8_t fill = row[last_column].attribute;
    // Moving left, a forward copy is the right one for the overlap. With c = 10 and n = 3, columns
    // 13-79 go to 10-76, and 77-79 are blanked with the last column's attribute.
    std::copy(row.begin() + c + n, row.end(), row.begin() + c);
    std::fill_n(row.end() - n, n, platform::Cell{' ', fill});
}

void set_scrolling_region(core::Terminal& t, std::uint8_t) {
    auto& e = t.emulator;
    const int top = std::max<int>(e.params[0], 1);
    // A missing bottom means the last row, so 0;0 selects the whole screen; 5;20 gives margins 4
    // and 19.
    const int bottom = e.params[1] == 0 ? terminal_rows : e.params[1];
    if (bottom > terminal_rows || top > bottom) return;
    e.top_margin = static_cast<std::uint8_t>(top - 1);
    e.bottom_margin = static_cast<std::uint8_t>(bottom - 1);
    // Reached only when the region was accepted, and goes to the top limit, not to the new top
    // margin.
    home_cursor(t);
}

void index(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    // At the bottom margin the text moves up and the cursor keeps its place, column included.
    if (r + 1 > t.emulator.bottom_margin) {
        scroll_region_up(t);
    } else {
        move_cursor(t, r + 1, c);
    }
}

void next_line(core::Terminal& t, std::uint8_t) {
    const int r = cursor(t).row;
    if (r + 1 > t.emulator.bottom_margin) {
        scroll_region_up(t);
        move_cursor(t, r, 0);
    } else {
        move_cursor(t, r + 1, 0);
    }
}

void reverse_index(core::Terminal& t, std::uint8_t) {
    const auto [r, c] = cursor(t);
    // The comparison is signed, so row 0 gives -1 and scrolls instead of moving off the screen.
    if (r - 1 < t.emulator.top_margin) {
        scroll_region_down(t);
    } else {
        move_cursor(t, r - 1, c);
    }
}

// Keeps which of G0 and G1 is active, not the sets designated into them.
void save_cursor(core::Terminal& t, std::uint8_t) {
    auto& e = t.emulator;
    e.saved_cursor = cursor(t);
    e.saved_attribute = e.current_attribute;
    e.saved_active_set = e.active_set;
    e.saved_top_limit = e.top_limit;
    e.saved_bottom_limit = e.bottom_limit;
}

void restore_cursor(core::Terminal& t, std::uint8_t) {
    auto& e = t.emulator;
    // The saved attribute doubles as the mark that a save took place; without one only the cursor
    // moves. A save is not used up, so it can be restored repeatedly.
    if (e.saved_attribute == nothing_saved) {
        home_cursor(t);
        return;
    }
    move_cursor(t, e.saved_cursor.row, e.saved_cursor.column);
    // If this differs from what SGR last wrote, rendition_in_force reads the colours back from the
    // attribute at the next SGR.
    e.current_attribute = e.saved_attribute;
    e.active_set = e.saved_active_set;
    e.top_limit = e.saved_top_limit;
    e.bottom_limit = e.saved_bottom_limit;
}

void home_cursor(core::Terminal& t) {
    move_cursor(t, t.emulator.top_limit, 0);
}

void erase_cursor_region(core::Terminal& t) {
    blank_rows(t, t.emulator.top_limit, t.emulator.bottom_limit);
    screen::apply_cursor_shape(t);
}

// Erased and scrolled-in cells take the screen's plain colours, so a colour chosen by SGR does not
// spread into them.
std::uint8_t blank_attribute(const core::Terminal& t) {
    return platform::screen_colours(t.settings.screen_light == 1);
}

} // namespace nelmo::emulation
