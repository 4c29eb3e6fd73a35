// Start-up, restart, reset, the handlers and the exit path.
#pragma once

#include <cstdint>

namespace nelmo::core {

struct Terminal;

// Kept for the exit and found at start-up.
struct StartupState {
    std::uint8_t os_major_version = 0;
    std::uint16_t saved_cursor_shape = 0x0607;
    std::uint8_t saved_break_state = 0;
    std::uint8_t saved_verify_state = 0;
    std::uint8_t serial_port_count = 0;
    bool handlers_installed = false;
};

// The program's entry; returns only once the exit path has run (or the start was refused).
void start_up(Terminal& t);
[[noreturn]] void restart_terminal(Terminal& t);
[[noreturn]] void reset_terminal(Terminal& t);
void install_handlers(Terminal& t);
[[noreturn]] void terminate_emulator(Terminal& t);

// The state start-up leaves for the terminal with the built-in record: overrides applied,
// handlers installed, status line drawn, screen blank, cursor home. Tests and replay use it
// until they run the real start-up.
void power_on(Terminal& t);

} // namespace nelmo::core
