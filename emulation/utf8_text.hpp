// Received text as UTF-8, for a host that speaks it: the main loop hands every byte 0x80-0xFF
// here instead of showing it or clearing its bit 7, so no byte of a character ever acts as a
// control. A broken or cut character shows the replacement glyph; the C1 controls written in
// UTF-8 (U+0080-U+009F) are ignored.
#pragma once

#include "emulation/dispatch.hpp"

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

// A byte 0x80-0xFF from the host; where the main loop goes on: the keyboard step once a
// glyph was drawn.
Resume display_utf8_byte(core::Terminal& t, std::uint8_t byte);

// The byte below 0x80 that follows part of a character ends it: its replacement is shown.
void end_cut_character(core::Terminal& t);

// The keyboard step's run of text: for a host that speaks UTF-8, printable bytes and whole
// characters at the front of the ring, drawn along the cursor's row as one by one they would
// be (up to its last column); else the printable run. False, taking nothing, when none is
// there.
bool display_text_run(core::Terminal& t);

// Shows what a decoded character draws, if anything; whether a glyph was drawn.
bool display_code_point(core::Terminal& t, char32_t code_point);

} // namespace nelmo::emulation
