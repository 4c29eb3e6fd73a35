// What a Unicode character from the host shows as in a cell of the PC's code page 437: its
// own glyph where the code page has it, the nearest glyph or the obvious ASCII where
// typography has one, else the one replacement glyph; characters of no width take no cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nelmo::emulation {

// The glyph of every character the code page cannot show: an inverted question mark.
inline constexpr std::uint8_t replacement_glyph = 0xA8;

// The glyphs of the characters U+0000-U+FFFF as pages of 256: a page's slot (0 for a page
// without glyphs), and in a slot each character's cell code (0 for none).
struct GlyphPages {
    static constexpr std::size_t page_size = 256;
    static constexpr std::size_t pages_held = 16;
    std::array<std::uint8_t, 256> slot_of_page{};
    std::array<std::array<std::uint8_t, page_size>, pages_held> glyphs{};
    std::size_t used = 0;

    constexpr std::uint8_t code_of(char32_t code_point) const {
        if (code_point >= page_size * slot_of_page.size()) return 0;
        const std::uint8_t slot = slot_of_page[code_point / page_size];
        return slot == 0 ? 0 : glyphs[slot - 1][code_point % page_size];
    }
};
extern const GlyphPages glyph_pages;

// What a character that is neither the code page's nor near one of its glyphs shows as.
std::optional<std::uint8_t> unlisted_glyph(char32_t code_point);

// The cell code of a character, or nothing for one that takes no cell (combining marks,
// zero-width spaces and joiners, variation selectors, the byte order mark).
inline std::optional<std::uint8_t> unicode_glyph(char32_t code_point) {
    if (const std::uint8_t code = glyph_pages.code_of(code_point); code != 0) return code;
    return unlisted_glyph(code_point);
}

} // namespace nelmo::emulation
