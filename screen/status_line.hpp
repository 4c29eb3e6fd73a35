// Row 24: on-line or local label, keyboard lock, lock keys, keypad mark, host XOFF, capture,
// clock, modem lines and LEDs, with cheap refreshes and a full redraw. The row owns where each
// field goes and how it looks; the other subsystems only say what to show.
#pragma once

#include "core/screen_state.hpp"
#include "platform/platform.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::screen {

// Writes a text (up to '$' or its end) at row 24 from `column`, attribute 0x07, cursor kept.
void write_status_text(core::Terminal& t, int column, std::string_view text);

// The fields of the row, each drawn where the row's layout puts it, cursor kept.
void show_online_label(core::Terminal& t);
// "LOCAL  " over the first seven columns while a local prompt or transfer runs.
void show_local_label(core::Terminal& t);
void show_kbd_locked(core::Terminal& t, bool locked);
// CAP, NUM and SCR (the hold screen) for the shift-state lock bits given.
void show_lock_keys(core::Terminal& t, std::uint8_t locks);
void show_keypad_mode(core::Terminal& t, bool application);
void show_host_xoff(core::Terminal& t, bool stopped);
// RCV while capture to disk runs.
void show_capture(core::Terminal& t, bool active);
void show_clock(core::Terminal& t, const platform::TimeOfDay& now);
// DSR, CTS and CD for a modem status register byte.
void show_modem_lines(core::Terminal& t, std::uint8_t modem_status);
// LED 1-4 comes on; 0 puts all four out; other numbers change nothing.
void show_led(core::Terminal& t, int led);

void refresh_lock_indicators(core::Terminal& t);
void refresh_status(core::Terminal& t);
// When refresh_status next draws the clock by itself (the tick count's next high nibble), or
// TimePoint::max() when the row shows no clock.
platform::TimePoint next_status_change(core::Terminal& t);
void draw_status_line(core::Terminal& t);

} // namespace nelmo::screen
