/*
 * Turns a page of character cells into the escape sequences that bring the terminal up to date,
 * appended to the caller's string. Both paint() forms gather row pointers and meet in
 * paint_rows(), which compares cells with its copy of what was last shown. The remembered cursor
 * place and attribute let move_to() and set_attribute() add nothing when nothing would change.
 * That memory holds only while the appended bytes reach the terminal and nothing else draws there;
 * otherwise invalidate() must come before the next paint.
 */
#include "platform/posix/tty/screen_painter.hpp"

#include "platform/cp437.hpp"

#include <array>

namespace nelmo::platform::posix {

namespace {

// CGA colour numbers (blue 1, green 2, cyan 3, red 4, ...) to ANSI ones (red 1, green 2, ...).
constexpr std::array<int, 8> ansi_colour{0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int value) {
    // Higher digits go first: 107 recurses with 10, then 1, and each level adds its last digit.
    if (value >= 10) append_number(out, value / 10);
    out += static_cast<char>('0' + value % 10);
}

std::string_view cursor_style_sequence(CursorStyle style) {
    switch (style) {
    case CursorStyle::hidden: return "\033[?25l";
    case CursorStyle::block: return "\033[1 q\033[?25h";
    case CursorStyle::underline: return "\033[3 q\033[?25h";
    }
    return {};
}

} // namespace

std::string attribute_sgr(std::uint8_t attribute, Display display) {
    const int foreground = attribute & 0x07;
    const int background = (attribute >> 4) & 0x07;
    const bool bright = (attribute & 0x08) != 0;
    const bool blink = (attribute & 0x80) != 0;
    // The leading 0 clears what was in force, so each sequence stands alone whatever came before
    // it.
    std::string sgr = "\033[0";
    if (display == Display::monochrome) {
        if (bright) sgr += ";1";
        if (foreground == 1) sgr += ";4";
        if (background == 7 && foreground == 0) sgr += ";7";
        if (foreground == 0 && background == 0) sgr += ";8";
    } else {
        sgr += ';';
        // Attribute 0x1E has foreground 6, bright, on background 1: 90 + 3 and 40 + 4 give
        // "0;93;44".
        append_number(sgr, (bright ? 90 : 30) + ansi_colour[foreground]);
        sgr += ';';
        append_number(sgr, 40 + ansi_colour[background]);
    }
    if (blink) sgr += ";5";
    sgr += 'm';
    return sgr;
}

// Start line 0x20 hides the cursor; a cursor of the last scan lines is an underline, any
// taller one a block.
CursorStyle cursor_style(std::uint16_t shape) {
    const int start = (shape >> 8) & 0x1F;
    const int end = shape & 0x1F;
    if ((shape & 0x2000) != 0) return CursorStyle::hidden;
    if (start <= end && end - start <= 2 && start > 0) return CursorStyle::underline;
    return CursorStyle::block;
}

std::string_view ScreenPainter::reset_sequence() {
    return "\033[0m\033[0 q\033[?25h";
}

void ScreenPainter::move_to(int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    out += "\033[";
    // The terminal counts from 1, the picture from 0.
    append_number(out, row + 1);
    out += ';';
    append_number(out, column + 1);
    out += 'H';
    row_ = row;
    column_ = column;
}

void ScreenPainter::set_attribute(std::uint8_t attribute, std::string& out) {
    if (attribute == attribute_) return;
    out += attribute_sgr(attribute, display_);
    attribute_ = attribute;
}

void ScreenPainter::paint(const VideoMemory& video, std::string& out) {
    const int page = video.visible_page();
    PictureRows rows{};
    for (int row = 0; row < screen_rows; ++row)
        rows[static_cast<std::size_t>(row)] = &video.row(page, row);
    paint_rows(rows, video.get_cursor(page), cursor_style(video.cursor_shape()), out);
}

void ScreenPainter::paint(const PageCells& cells, CursorPosition cursor, CursorStyle style,
                          std::string& out) {
    PictureRows rows{};
    for (int row = 0; row < screen_rows; ++row)
        rows[static_cast<std::size_t>(row)] = &cells[static_cast<std::size_t>(row)];
    paint_rows(rows, cursor, style, out);
}

void ScreenPainter::paint_rows(const PictureRows& rows, CursorPosition cursor, CursorStyle style,
                               std::string& out) {
    const bool full = !valid_;
    if (full) {
        row_ = -1;
        attribute_ = -1;
        style_known_ = false;
        shown_cursor_ = {-1, -1};
    }
    // `out` may already hold other bytes, so growth past this point is what shows that a cell was
    // painted.
    const auto start = out.size();
    for (int row = 0; row < rows_; ++row) {
        const Row& cells = *rows[static_cast<std::size_t>(row)];
        for (int column = 0; column < screen_columns; ++column) {
            const Cell cell = cells[column];
            if (!full && shown_[row][column] == cell) continue;
            // The cursor is hidden once, before the first changed cell, so it is not seen running
            // over the picture.
            if (out.size() == start) out += "\033[?25l";
            // For neighbouring changed cells this adds nothing: after column 10 is written column_
            // is already 11.
            move_to(row, column, out);
            set_attribute(cell.attribute, out);
            append_cp437_utf8(out, cell.code);
            shown_[row][column] = cell;
            // After the last column the terminal's cursor may wait to wrap: place it again.
            if (++column_ >= screen_columns) row_ = -1;
        }
    }
    const bool painted = out.size() != start;
    valid_ = true;
    if (!painted && cursor == shown_cursor_ && style_known_ && style == shown_style_) return;
    move_to(cursor.row, cursor.column, out);
    shown_cursor_ = cursor;
    // Painting hid the cursor, so its style goes out again even when unchanged, or it would stay
    // hidden.
    if (painted || !style_known_ || style != shown_style_) out += cursor_style_sequence(style);
    shown_style_ = style;
    style_known_ = true;
}

} // namespace nelmo::platform::posix
