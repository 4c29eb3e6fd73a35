// The PC's code page 437 as Unicode: what a cell's character code looks like on a modern
// terminal, for every code 0x00-0xFF (0x00, an empty cell, shows as a blank).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelmo::platform {

// The glyphs in rows of sixteen codes, as the PC's character chart shows them. Code 0x00
// (an empty cell) is a blank, 0xFF the no-break space. In the header, so that tables built
// from it at compile time (the host's characters to glyphs) need no start-up code.
inline constexpr std::array<char32_t, 256> cp437_unicode = [] {
    constexpr std::u32string_view low_controls = // 0x00-0x1F
        U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
        U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
    constexpr std::u32string_view upper_half = // 0x80-0xFF
        U"ÇüéâäàåçêëèïîìÄÅ"
        U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
        U"áíóúñÑªº¿⌐¬½¼¡«»"
        U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
        U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
        U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
        U"αßΓπΣσµτΦΘΩδ∞φε∩"
        U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
    constexpr char32_t house = U'\u2302'; // 0x7F
    static_assert(low_controls.size() == 32 && upper_half.size() == 128);
    std::array<char32_t, 256> table{};
    for (std::size_t code = 0; code < 0x20; ++code) {
        table[code] = low_controls[code];
    }
    for (std::size_t code = 0x20; code < 0x7F; ++code) {
        table[code] = static_cast<char32_t>(code);
    }
    table[0x7F] = house;
    for (std::size_t code = 0; code < 0x80; ++code) {
        table[0x80 + code] = upper_half[code];
    }
    return table;
}();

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
