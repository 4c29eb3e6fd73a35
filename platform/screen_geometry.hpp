// The PC text screen: 80 columns by 25 rows, the terminal's 24 rows with the status row below,
// and the attribute bytes the emulation, the local screens and the painter share.
#pragma once

#include <cstdint>

namespace nelmo::platform {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr int page_count = 2;
// Page 0 holds the terminal screen; local screens draw on page 1 where the display has it.
inline constexpr int terminal_page = 0;
inline constexpr int last_column = screen_columns - 1;

inline constexpr int terminal_rows = 24;
inline constexpr int last_terminal_row = terminal_rows - 1;
inline constexpr int status_row = terminal_rows;
// Where the status row shows the time of day, which changes by itself every second.
inline constexpr int status_clock_column = 50;
inline constexpr int status_clock_width = 8;

// Attributes: foreground in the low nibble, background in the high one.
inline constexpr std::uint8_t normal_video = 0x07;
inline constexpr std::uint8_t reverse_video = 0x70;
inline constexpr std::uint8_t bold_bit = 0x08;
inline constexpr std::uint8_t blink_bit = 0x80;
// Blue on black, which the monochrome adapter draws underlined.
inline constexpr std::uint8_t underline_colours = 0x01;

// The colours of text on a light or a dark screen, and of reverse text on it.
constexpr std::uint8_t screen_colours(bool light) {
    return light ? reverse_video : normal_video;
}
constexpr std::uint8_t inverse_colours(bool light) {
    return light ? normal_video : reverse_video;
}

// Display codes of the equipment list.
inline constexpr std::uint8_t forty_column_colour = 1;
inline constexpr std::uint8_t eighty_column_colour = 2;
inline constexpr std::uint8_t monochrome_adapter = 3;

} // namespace nelmo::platform
