#include "frontend/transfer_box.hpp"

#include <algorithm>

namespace nelmo::frontend {

namespace {

using platform::Cell;
using platform::PageCells;

// CP437 frame glyphs.
constexpr std::uint8_t top_left = 0xDA;
constexpr std::uint8_t top_right = 0xBF;
constexpr std::uint8_t bottom_left = 0xC0;
constexpr std::uint8_t bottom_right = 0xD9;
constexpr std::uint8_t horizontal = 0xC4;
constexpr std::uint8_t vertical = 0xB3;

constexpr std::uint8_t box_colours = 0x1F;    // bright white on blue
constexpr std::uint8_t result_colours = 0x70; // reverse video

constexpr int left_column = (platform::screen_columns - transfer_box_width) / 2;
constexpr int inner_width = transfer_box_width - 4;

// Writes `text` from `column` on `row`, at most up to `last_column`; returns the next column.
int write_text(PageCells& frame, int row, int column, int last_column, std::string_view text,
               std::uint8_t attribute) {
    for (const char c : text) {
        if (column > last_column) break;
        frame[row][column++] = Cell{static_cast<std::uint8_t>(c), attribute};
    }
    return column;
}

void rule(PageCells& frame, int row, std::uint8_t left, std::uint8_t right,
          std::string_view words) {
    const int last = left_column + transfer_box_width - 1;
    for (int column = left_column; column <= last; ++column)
        frame[row][column] = Cell{horizontal, box_colours};
    frame[row][left_column] = Cell{left, box_colours};
    frame[row][last] = Cell{right, box_colours};
    if (words.empty()) return;
    const int end = write_text(frame, row, left_column + 2, last - 2, " ", box_colours);
    const int after = write_text(frame, row, end, last - 3, words, box_colours);
    write_text(frame, row, after, last - 2, " ", box_colours);
}

} // namespace

platform::CursorPosition draw_transfer_box(PageCells& frame, const TransferBox& box) {
    const int height = static_cast<int>(box.lines.size()) + 2;
    const int top = std::max(0, (platform::terminal_rows - height) / 2);
    const int last = left_column + transfer_box_width - 1;
    rule(frame, top, top_left, top_right, box.title);
    platform::CursorPosition cursor{top + 1, left_column + 2};
    int row = top + 1;
    for (const std::string_view line : box.lines) {
        if (row >= platform::terminal_rows - 1) break;
        for (int column = left_column; column <= last; ++column)
            frame[row][column] = Cell{' ', box_colours};
        frame[row][left_column] = Cell{vertical, box_colours};
        frame[row][last] = Cell{vertical, box_colours};
        const int end = write_text(frame, row, left_column + 2, left_column + 1 + inner_width, line,
                                   box_colours);
        if (row == top + 1) cursor = {row, std::min(end, left_column + 1 + inner_width)};
        ++row;
    }
    rule(frame, row, bottom_left, bottom_right, box.footer);
    return cursor;
}

void draw_result_line(PageCells& frame, std::string_view text) {
    auto& row = frame[platform::status_row];
    row.fill(Cell{' ', result_colours});
    write_text(frame, platform::status_row, 1, platform::last_column - 1, text, result_colours);
}

} // namespace nelmo::frontend
