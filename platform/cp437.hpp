// The PC's code page 437 as Unicode: what a cell's character code looks like on a modern
// terminal, for every code 0x00-0xFF (0x00, an empty cell, shows as a blank).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelmo::platform {

extern const std::array<char32_t, 256> cp437_unicode;

inline char32_t cp437_to_unicode(std::uint8_t code) {
    return cp437_unicode[code];
}

// The UTF-8 bytes of a code's glyph (one to three bytes).
std::string_view cp437_utf8(std::uint8_t code);

// The UTF-8 bytes of any character.
void append_utf8(std::string& out, char32_t character);

inline void append_cp437_utf8(std::string& out, std::uint8_t code) {
    out += cp437_utf8(code);
}

} // namespace nelmo::platform
