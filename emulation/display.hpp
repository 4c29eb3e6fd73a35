// Character output: every character reaches the terminal screen through `display_char`, with
// printer controller mode, the Scroll Lock hold, auto print, the format effectors, the
// character sets, insert mode, the attribute in force and the right-margin rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::platform {
struct Cell;
}

namespace nelmo::emulation {

void display_char(core::Terminal& t, std::uint8_t code);
// Shows a cell code as its glyph: every step of display_char except the controls and the
// character sets, so codes below 0x20 and 0x7F show their own glyphs.
void display_glyph(core::Terminal& t, std::uint8_t code);
// Takes the printable bytes at the front of the ring and draws them along the cursor's row in
// one step, as display_char would draw each; false, taking nothing, unless every one of them
// would only be written and the cursor stepped right (see the conditions in the code).
bool display_printable_run(core::Terminal& t);
// BS, LF or CR as display_char acts on it, for the main loop's format effectors at the front
// of the ring: false, doing nothing, where display_char would do more than move the cursor
// (the printer takes the code, auto print copies it, or the Scroll Lock hold may apply).
bool display_cursor_move(core::Terminal& t, std::uint8_t code);
// Whether Scroll Lock holds the screen, as the keyboard step last drew it: read from the status
// line's cache while the platform's attention is down, from the keyboard otherwise.
bool scroll_lock_held(core::Terminal& t);
// Shows a text up to its '$' terminator (or its end) through `display_char`.
void display_message(core::Terminal& t, std::string_view text);

// The code a character shows as in the set `set_code` (ascii, special graphics, UK).
std::uint8_t translate_char(std::uint8_t set_code, std::uint8_t code);
// The same for every code at once: the 256 codes the set shows them as.
const std::uint8_t* charset_codes(std::uint8_t set_code);
// Draws the printable codes (0x20-0x7E) at the front of `bytes` into `cells` as the set `map`
// (from charset_codes) shows them, with one attribute; returns how many there were.
std::size_t draw_printable_prefix(std::span<const std::uint8_t> bytes, const std::uint8_t* map,
                                  std::uint8_t attribute, platform::Cell* cells);

// GroundTable handlers.
void display_received(core::Terminal& t, std::uint8_t code);     // BEL BS LF CR printable DEL
void display_as_line_feed(core::Terminal& t, std::uint8_t code); // VT FF
void invoke_g1(core::Terminal& t, std::uint8_t code);            // SO
void invoke_g0(core::Terminal& t, std::uint8_t code);            // SI

// ANSI EscFinalTable: designation after ESC ( or ESC ).
void designate_special_graphics(core::Terminal& t, std::uint8_t code); // final 0
void designate_uk(core::Terminal& t, std::uint8_t code);               // final A
void designate_ascii(core::Terminal& t, std::uint8_t code);            // final B

// Scrolls the region up one line, as LF at the bottom margin does.
void scroll_region_up(core::Terminal& t);

} // namespace nelmo::emulation
