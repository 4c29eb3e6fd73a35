#include "emulation/modes.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void set_mode(core::Terminal&, std::uint8_t) {}
void reset_mode(core::Terminal&, std::uint8_t) {}
void select_graphic_rendition(core::Terminal&, std::uint8_t) {}
void load_leds(core::Terminal&, std::uint8_t) {}
void keypad_application_mode(core::Terminal&, std::uint8_t) {}
void keypad_numeric_mode(core::Terminal&, std::uint8_t) {}
void reset_to_initial_state(core::Terminal&, std::uint8_t) {}
void repaint_attributes(core::Terminal&) {}
void write_keypad_mark(core::Terminal&, bool) {}

} // namespace nelmo::emulation
