// The terminal's run-time state beside the settings record: character sets, attributes,
// scrolling region and cursor limits, modes, the save area of ESC 7, the key tables in force
// and the fields of the escape-sequence reader.
#pragma once

#include "core/key_entry.hpp"
#include "platform/video_memory.hpp"

#include <array>
#include <cstdint>

namespace nelmo::emulation {

using Byte = std::uint8_t;

// Codes of the designated sets.
inline constexpr Byte ascii_set = 1;
inline constexpr Byte special_graphics_set = 2;
inline constexpr Byte uk_set = 3;

enum class CharsetSlot : std::uint8_t { g0, g1 };

inline constexpr Byte nothing_saved = 0xFF;
inline constexpr int parameter_capacity = 14;
inline constexpr int intermediate_capacity = 14;

struct EmulatorState {
    Byte g0_set = ascii_set;
    Byte g1_set = ascii_set;
    CharsetSlot active_set = CharsetSlot::g0;

    Byte base_attribute = platform::normal_video;
    Byte reverse_attribute = platform::reverse_video;
    Byte current_attribute = platform::normal_video;

    const keyboard::KeyStringTable* key_table = &keyboard::ansi_numeric_keys;
    const keyboard::KeyStringTable* mode_key_table = &keyboard::ansi_numeric_keys;

    Byte top_margin = 0;
    Byte bottom_margin = platform::last_terminal_row;
    Byte top_limit = 0;
    Byte bottom_limit = platform::last_terminal_row;

    Byte kbd_locked = 0;
    Byte auto_print = 0;
    Byte printer_controller = 0;
    Byte cursor_key_mode = 0;
    Byte insert_mode = 0;

    platform::CursorPosition saved_cursor{};
    Byte saved_attribute = nothing_saved;
    CharsetSlot saved_active_set = CharsetSlot::g0;
    Byte saved_top_limit = 0;
    Byte saved_bottom_limit = platform::last_terminal_row;

    std::array<Byte, parameter_capacity> params{};
    std::uint16_t param_count = 0;
    std::array<Byte, intermediate_capacity> intermediates{};
    Byte show_esc_mode = 0;
    Byte saved_wraparound = 0;

    Byte printer_count = 0;
    // A byte waited for the printer time-out and was lost: the status reports the time-out
    // until the printer is no longer busy.
    Byte printer_timed_out = 0;
    Byte display_adapter = 0; // 3 = monochrome
};

// What SGR last set, to tell a bright colour from bold text in the same intensity bit; the
// attributes it wrote tell whether anything else (SET UP, the light screen, ESC 8) has set
// them since.
struct ColourRendition {
    std::uint8_t foreground = 7; // the PC's colour 0-15, 8-15 bright
    std::uint8_t background = 0; // 0-7
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    std::uint8_t base_written = 0;
    std::uint8_t reverse_written = 0;
    std::uint8_t current_written = 0;
    bool written = false;
};

} // namespace nelmo::emulation
