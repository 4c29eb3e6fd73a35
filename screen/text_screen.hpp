// Text-screen services on top of the video memory: clearing windows with the screen's blank
// attribute, the status row, console output, and the cursor shapes.
#pragma once

#include "core/screen_state.hpp"
#include "platform/video_memory.hpp"

#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::screen {

using platform::terminal_page;

// Blanks a window of the visible page with 0x70 on a light screen, else 0x07.
void clear_window(core::Terminal& t, const platform::Window& window);
// Blanks row 24 with 0x07 whatever the screen setting.
void clear_status_row(core::Terminal& t);
// DOS direct console output: one character at the cursor of the visible page.
void console_out(core::Terminal& t, std::uint8_t code);
// DOS print string: a text up to its '$' (or its end), as console_out per character.
void print_string(core::Terminal& t, std::string_view text);
// Puts the terminal page on view, after a local screen or a disk access.
void show_terminal_page(core::Terminal& t);
// The block or underline shape, as `cursor_block` says.
void apply_cursor_shape(core::Terminal& t);

} // namespace nelmo::screen
