// Every fixed duration of the terminal, on the platform clock. Each stands for a poll count of
// the PC program it follows and takes about as long as that count did.
#pragma once

#include "platform/platform.hpp"

#include <chrono>
#include <cstdint>

namespace nelmo::core {

using namespace std::chrono_literals;

// A byte of an escape sequence is waited for this long before the sequence is dropped.
inline constexpr platform::Duration sequence_timeout = 500ms;
// XMODEM counts its time-outs in this unit.
inline constexpr platform::Duration xmodem_unit = 1s;
// An XMODEM block or EOT goes out again once the line has been quiet this long, so that a
// receiver that empties its input after each reply has done so.
inline constexpr platform::Duration resend_settle = 100ms;
// The pause after a message of the start-up, USER MEMORY and dialer screens.
inline constexpr platform::Duration short_pause = 250ms;
inline constexpr platform::Duration break_length = 750ms;
// The modem's escape guard time wants silence after "+++" before the ATH0 of a hang-up.
inline constexpr platform::Duration hang_up_wait = 3500ms;
inline constexpr platform::Duration beep_length = 140ms;
// The transmitter is waited for this long before the byte goes anyway.
inline constexpr platform::Duration transmitter_wait = 2s;
// A busy printer is waited for this long before it counts as faulty.
inline constexpr platform::Duration printer_timeout = 10s;
// The step of the Scroll Lock hold.
inline constexpr platform::Duration scroll_lock_step = 50ms;

// The status clock is redrawn when the BIOS tick count enters a new block of this many ticks.
inline constexpr std::uint32_t status_clock_ticks = 16;

} // namespace nelmo::core
