// What a Unicode character from the host shows as in a cell of the PC's code page 437: its
// own glyph where the code page has it, the nearest glyph or the obvious ASCII where
// typography has one, else the one replacement glyph; characters of no width take no cell.
#pragma once

#include <cstdint>
#include <optional>

namespace nelmo::emulation {

// The glyph of every character the code page cannot show: an inverted question mark.
inline constexpr std::uint8_t replacement_glyph = 0xA8;

// The cell code of a character, or nothing for one that takes no cell (combining marks,
// zero-width spaces and joiners, variation selectors, the byte order mark).
std::optional<std::uint8_t> unicode_glyph(char32_t code_point);

} // namespace nelmo::emulation
