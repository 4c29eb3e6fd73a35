// What SET UP keeps between its runs.
#pragma once

#include "platform/platform.hpp"

namespace nelmo::setup {

struct SetupState {
    int setup_page = 1; // 0 on a monochrome display
    platform::CursorPosition saved_terminal_cursor{};
    char com_port_digit = '1'; // the digit of "COM1" on SET UP B, fixed at start-up
};

} // namespace nelmo::setup
