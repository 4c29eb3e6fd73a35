// The main loop: take a received byte and dispatch it, or look at the keyboard; keep the
// status line current in between.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::terminal {

using core::Terminal;

enum class Pass : std::uint8_t { worked, idle };

[[noreturn]] void main_loop(Terminal& t);
// One pass; idle when the ring was empty and no key was there.
Pass main_loop_step(Terminal& t);
// Passes until the ring is empty, the line holds nothing more and no key is waiting.
void run_until_idle(Terminal& t);

// Dispatches one received byte 0x00-0xFF as the main loop does, capture hook excluded.
void dispatch_received(Terminal& t, std::uint8_t byte);
// The ordinary-key send entry: sent, new-line rule, local echo.
void send_key_byte(Terminal& t, std::uint8_t byte);

} // namespace nelmo::terminal
