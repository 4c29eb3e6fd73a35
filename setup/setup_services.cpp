// The text writer and key reader of the local screens.
#include "core/main_loop.hpp"
#include "core/startup.hpp"
#include "core/terminal.hpp"
#include "setup/setup_screen.hpp"

#include <algorithm>

namespace nelmo::setup {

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
        if (row >= platform::screen_rows || column >= platform::screen_columns) continue;
        t.video.set_cursor(page, row, column);
        t.video.write_cells(page, static_cast<std::uint8_t>(c), attribute);
        ++column;
    }
    t.video.set_cursor(page, std::min(row, platform::screen_rows - 1),
                       std::min(column, platform::screen_columns - 1));
}

platform::Key read_setup_key(core::Terminal& t) {
    const auto key = core::wait_key(t);
    if (key.code == 0x03) core::terminate_emulator(t);
    return key;
}

} // namespace nelmo::setup
