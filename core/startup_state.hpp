// What start-up finds and keeps for the exit path.
#pragma once

#include "core/dos_hooks.hpp"

#include <cstdint>

namespace nelmo::core {

// Kept for the exit and found at start-up.
struct StartupState {
    std::uint8_t os_major_version = 0;
    std::uint16_t saved_cursor_shape = 0x0607;
    std::uint8_t saved_break_state = 0;
    std::uint8_t saved_verify_state = 0;
    std::uint8_t serial_port_count = 0;
    bool handlers_installed = false;
    bool exiting = false; // the exit path is running
    bool refused = false; // the program ends because its start was refused
    // A key reader of a local screen or an XMODEM transfer runs, where Ctrl-C ends the program:
    // every wait then takes Ctrl-C wherever it waits among the keys typed.
    bool ctrl_c_ends = false;
    CriticalErrorPrompt critical_prompt;
};

} // namespace nelmo::core
