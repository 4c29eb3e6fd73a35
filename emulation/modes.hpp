// Set and reset mode, SGR, light and dark screen, keypad modes, the LEDs and RIS.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void set_mode(core::Terminal& t, std::uint8_t code);                 // SM
void reset_mode(core::Terminal& t, std::uint8_t code);               // RM
void select_graphic_rendition(core::Terminal& t, std::uint8_t code); // SGR
// SGR's renditions without colours, each parameter in turn.
void select_renditions(core::Terminal& t);
void load_leds(core::Terminal& t, std::uint8_t code);               // DECLL
void keypad_application_mode(core::Terminal& t, std::uint8_t code); // DECKPAM
void keypad_numeric_mode(core::Terminal& t, std::uint8_t code);     // DECKPNM
void reset_to_initial_state(core::Terminal& t, std::uint8_t code);  // RIS

// Plain and reverse text in the screen's colours, bold and blink off.
void apply_screen_attributes(core::Terminal& t);
// Every cell of rows 0-23 keeps its bold and blink bits and takes the screen's colours.
void repaint_attributes(core::Terminal& t);

} // namespace nelmo::emulation
