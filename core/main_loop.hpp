// The main loop: take a received byte and dispatch it, or look at the keyboard; keep the
// status line current in between. Also the one speaker signal and the waits that keep the
// serial interrupt served.
#pragma once

#include "core/durations.hpp"
#include "platform/platform.hpp"

#include <chrono>
#include <cstdint>

namespace nelmo::core {

struct Terminal;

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

void beep(Terminal& t);
// Waits for a duration, the serial interrupt served meanwhile.
void pause(Terminal& t, platform::Duration length);
// Ends the program through the exit path when a signal asked for it.
void take_exit_if_requested(Terminal& t);
// One step of a wait for the transmitter or the printer, which a host or printer that takes
// nothing could make endless: the exit is taken when a signal or the quit key asks for it,
// then the platform sleeps until `deadline` or the next event.
void device_wait(Terminal& t, platform::TimePoint deadline);
// Polls the keyboard once without waiting, the serial interrupt served first.
std::optional<platform::Key> poll_keyboard(Terminal& t);
// Waits for one key, the serial interrupt served meanwhile.
platform::Key wait_key(Terminal& t);

} // namespace nelmo::core
