// VT52 mode: switching between the modes and the handlers only the VT52 table reaches.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void enter_vt52_mode(core::Terminal& t);
void enter_ansi_mode(core::Terminal& t, std::uint8_t code);        // VT52 ESC <
void enter_alternate_keypad(core::Terminal& t, std::uint8_t code); // VT52 ESC =
void exit_alternate_keypad(core::Terminal& t, std::uint8_t code);  // VT52 ESC >
void enter_graphics_mode(core::Terminal& t, std::uint8_t code);    // VT52 ESC F
void exit_graphics_mode(core::Terminal& t, std::uint8_t code);     // VT52 ESC G
void direct_cursor_address(core::Terminal& t, std::uint8_t code);  // VT52 ESC Y

} // namespace nelmo::emulation
