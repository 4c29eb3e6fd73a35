/*
 * Blanks windows, prints text and sets the cursor through `t.video`, reading colours and cursor
 * shape from the settings at each call and passing every printed character through `console_out`.
 */
#include "screen/text_screen.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"

namespace nelmo::screen {

void clear_window(core::Terminal& t, const platform::Window& window) {
    t.video.blank_window(window, platform::screen_colours(t.settings.screen_light == 1));
}

void clear_status_row(core::Terminal& t) {
    using platform::status_row;
    t.video.blank_window(platform::Window{status_row, 0, status_row, platform::last_column},
                         platform::normal_video);
}

void console_out(core::Terminal& t, std::uint8_t code) {
    // A true result from `teletype` is what asks for the beep, so text from `print_string` can
    // sound it too.
    if (t.video.teletype(code)) core::beep(t);
}

void print_string(core::Terminal& t, std::string_view text) {
    for (const char c : text) {
        if (c == '$') return;
        console_out(t, static_cast<std::uint8_t>(c));
    }
}

void show_terminal_page(core::Terminal& t) {
    t.video.select_page(terminal_page);
}

void apply_cursor_shape(core::Terminal& t) {
    // Only the value 1 selects the block; any other byte gives the underline.
    t.video.set_cursor_shape(t.settings.cursor_block == 1 ? t.cursor_shapes.block_cursor_shape
                                                          : t.cursor_shapes.underline_cursor_shape);
}

} // namespace nelmo::screen
