// The cell and cursor operations the two SET UP screens share on the SET UP page.
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "setup/setup_pages.hpp"
#include "setup/setup_screen.hpp"

#include <algorithm>

namespace nelmo::setup {

// The first matching row wins and its action picks the next screen: '5' on SET UP A returns b.
// Only an unmatched key returns current.
SetupScreen dispatch_setup_key(core::Terminal& t, std::span<const SetupKeyRow> rows,
                               platform::Key key, SetupScreen current) {
    for (const auto& row : rows) {
        // The test for code 0 keeps the two kinds of key apart: an ordinary key with code 0 cannot
        // match an extended row such as the one for scan::right.
        const bool match = key.extended() ? row.code == 0 && row.scan == key.scan
                                          : row.code != 0 && row.code == key.code;
        if (match) return row.action(t);
    }
    core::beep(t);
    return current;
}

// The video cursor of the SET UP page is the only record of the position, so code that moves it
// must put it back.
int cursor_column(core::Terminal& t) {
    return t.video.get_cursor(t.setup.setup_page).column;
}

void move_to_column(core::Terminal& t, int column) {
    t.video.set_cursor(t.setup.setup_page, cursor_row, column);
}

// Stops with a beep at the last column instead of wrapping; cursor_left does the same at column 0.
void cursor_right(core::Terminal& t) {
    const int column = cursor_column(t);
    if (column == last_column) {
        core::beep(t);
        return;
    }
    move_to_column(t, column + 1);
}

void cursor_left(core::Terminal& t) {
    const int column = cursor_column(t);
    if (column == 0) {
        core::beep(t);
        return;
    }
    move_to_column(t, column - 1);
}

void write_at_cursor(core::Terminal& t, std::uint8_t code, std::uint8_t attribute) {
    t.video.write_cells(t.setup.setup_page, code, attribute);
}

// Saves and restores the cursor, so the ruler and tab marks can be drawn without disturbing the
// user's position.
void write_cell(core::Terminal& t, int row, int column, std::uint8_t code, std::uint8_t attribute) {
    const int page = t.setup.setup_page;
    const auto cursor = t.video.get_cursor(page);
    t.video.set_cursor(page, row, column);
    t.video.write_cells(page, code, attribute);
    t.video.set_cursor(page, cursor.row, cursor.column);
}

// A scroll count of 0 blanks the whole window; equal top and bottom clear a single row.
void clear_setup_rows(core::Terminal& t, int top, int bottom) {
    t.video.scroll_up(platform::Window{top, 0, bottom, last_column}, 0, text_attribute);
}

} // namespace nelmo::setup
