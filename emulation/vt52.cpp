#include "emulation/vt52.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void enter_vt52_mode(core::Terminal&) {}
void enter_ansi_mode(core::Terminal&, std::uint8_t) {}
void enter_alternate_keypad(core::Terminal&, std::uint8_t) {}
void exit_alternate_keypad(core::Terminal&, std::uint8_t) {}
void enter_graphics_mode(core::Terminal&, std::uint8_t) {}
void exit_graphics_mode(core::Terminal&, std::uint8_t) {}
void direct_cursor_address(core::Terminal&, std::uint8_t) {}

} // namespace nelmo::emulation
