// How the PC screen fits the user's terminal: whole, without the status row's room (the
// terminal's lines fill it and the status row steps aside), or not at all.
#pragma once

#include "platform/posix/tty/host_terminal.hpp"
#include "platform/screen_geometry.hpp"

#include <cstdint>
#include <string>

namespace nelmo::platform::posix {

enum class ScreenFit : std::uint8_t { whole, no_status_row, too_small };

constexpr ScreenFit screen_fit(TerminalSize size) {
    if (size.columns < screen_columns || size.rows < terminal_rows) return ScreenFit::too_small;
    if (size.rows < screen_rows) return ScreenFit::no_status_row;
    return ScreenFit::whole;
}

// What a terminal too small for the screen shows until it is made larger.
std::string too_small_message(TerminalSize size);

} // namespace nelmo::platform::posix
