// Row 24: on-line or local label, keyboard lock, lock keys, keypad mark, host XOFF, capture,
// clock, modem lines and LEDs, with cheap refreshes and a full redraw.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::screen {

struct StatusLine {
    std::uint8_t lock_state_cache = 0;
    std::uint8_t clock_tick_cache = 0;
    std::uint8_t modem_status_cache = 0;
    std::array<char, 8> clock_text{'H', 'H', ':', 'M', 'M', ':', 'S', 'S'};
};

// Writes a text (up to '$' or its end) at row 24 from `column`, attribute 0x07, cursor kept.
void write_status_text(core::Terminal& t, int column, std::string_view text);
// Writes one mark at row 24 with console_out, cursor kept.
void write_status_mark(core::Terminal& t, int column, std::uint8_t code);
void show_online_label(core::Terminal& t);
void show_local_label(core::Terminal& t);
void refresh_lock_indicators(core::Terminal& t);
void refresh_status(core::Terminal& t);
void draw_status_line(core::Terminal& t);

} // namespace nelmo::screen
