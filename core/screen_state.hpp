// What the screen keeps between calls: the status row's caches and the cursor shapes of the
// display in use.
#pragma once

#include <array>
#include <cstdint>

namespace nelmo::screen {

struct StatusLine {
    std::uint8_t lock_state_cache = 0;
    std::uint8_t clock_tick_cache = 0;
    std::uint8_t modem_status_cache = 0;
    std::array<char, 8> clock_text{'H', 'H', ':', 'M', 'M', ':', 'S', 'S'};
};

struct CursorShapes {
    std::uint16_t block_cursor_shape = 0x0007;
    std::uint16_t underline_cursor_shape = 0x0607;
};

inline constexpr CursorShapes colour_cursor_shapes{0x0007, 0x0607};
inline constexpr CursorShapes monochrome_cursor_shapes{0x000C, 0x0B0C};

} // namespace nelmo::screen
