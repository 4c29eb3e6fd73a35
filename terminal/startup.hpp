// Start-up, restart, reset, the handlers and the exit path.
#pragma once

#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::terminal {

using core::Terminal;

enum class Ending : std::uint8_t { terminated, refused };

// The program's entry; returns once the exit path has run or the start was refused.
Ending start_up(Terminal& t);
// From the notice screen on: the settings files are read again.
[[noreturn]] void restart_terminal(Terminal& t);
// Key tables, handlers, UART, ring, status line and screen; the caller goes on at the top of
// the main loop.
void reset_terminal(Terminal& t);
void install_handlers(Terminal& t);
[[noreturn]] void terminate_emulator(Terminal& t);

// The state start-up leaves for the terminal with the built-in record: overrides applied,
// handlers installed, status line drawn, screen blank, cursor home. Tests and replay use it
// where they do not run the real start-up.
void power_on(Terminal& t);

// Steps shared by start-up and power_on.
// Connects the hooks, designates the GroundTable and G0, reads the DOS version and notes the states
// the exit puts back, then switches write-verify on.
void note_dos_states(Terminal& t);
// Reads the equipment list; returns the display adapter code (3 = monochrome).
std::uint8_t read_equipment(Terminal& t);

// Shows a text of the ending path through DOS and hands it to the platform, so it can be read
// in the user's terminal once that is restored. `text` is one line without line breaks.
void show_exit_text(Terminal& t, std::string_view text);

} // namespace nelmo::terminal
