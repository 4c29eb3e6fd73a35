/*
 * Draws a text cell by cell at explicit positions, without wrapping or scrolling, and leaves the
 * cursor after it, held inside the screen.
 */
#include "screen/local_screen.hpp"

#include "core/terminal.hpp"

#include <algorithm>

namespace nelmo::screen {

void draw_setup_text(core::Terminal& t, int page, int row, int column, std::string_view text,
                     std::uint8_t attribute) {
    for (const char c : text) {
        if (c == '$') break;
        if (c == '\r') {
            ++row;
            column = 0;
            continue;
        }
        if (c == '\n') continue;
        // Clipped characters are skipped rather than ending the loop, because a later CR can bring
        // the text back to column 0.
        if (row >= platform::screen_rows || column >= platform::screen_columns) continue;
        t.video.set_cursor(page, row, column);
        t.video.write_cells(page, static_cast<std::uint8_t>(c), attribute);
        ++column;
    }
    t.video.set_cursor(page, std::min(row, platform::screen_rows - 1),
                       std::min(column, platform::screen_columns - 1));
}

} // namespace nelmo::screen
