// SET UP: the command as a whole, the services both screens share, and SET UP A.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

struct SetupState {
    int setup_page = 1; // 0 on a monochrome display
    platform::CursorPosition saved_terminal_cursor{};
    char com_port_digit = '1'; // the digit of "COM1" on SET UP B, fixed at start-up
};

void run_setup(core::Terminal& t);

} // namespace nelmo::setup
