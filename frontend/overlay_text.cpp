#include "frontend/overlay_text.hpp"

#include <algorithm>

namespace nelmo::frontend {

using platform::last_column;
using platform::screen_columns;
using platform::screen_rows;

void put_text(Row& row, int column, std::string_view text, std::uint8_t attribute) {
    for (const char c : text) {
        if (column > last_column) return;
        row[column++] = Cell{static_cast<std::uint8_t>(c), attribute};
    }
}

void fill_row(Row& row, std::string_view text, std::uint8_t attribute) {
    row.fill(Cell{' ', attribute});
    put_text(row, 0, text, attribute);
}

int put_columns(PageCells& frame, int first_row, std::span<const std::string> items, int columns,
                std::uint8_t attribute) {
    const int width = screen_columns / columns;
    int row = first_row;
    for (std::size_t i = 0; i < items.size() && row < screen_rows; ++i) {
        const int column = static_cast<int>(i % static_cast<std::size_t>(columns));
        if (column == 0) frame[row].fill(Cell{' ', attribute});
        put_text(frame[row], column * width, items[i].substr(0, width - 1), attribute);
        if (column == columns - 1) ++row;
    }
    if (items.size() % static_cast<std::size_t>(columns) != 0) ++row;
    return row;
}

void put_right(Row& row, std::string_view text, std::uint8_t attribute) {
    const int length = std::min(static_cast<int>(text.size()), screen_columns);
    put_text(row, screen_columns - length, text.substr(0, length), attribute);
}

} // namespace nelmo::frontend
