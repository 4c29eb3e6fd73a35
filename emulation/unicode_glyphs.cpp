// The glyphs as pages of 256 characters, built once from the code page's own table and the
// rows of near glyphs below; a character costs two array reads.
#include "emulation/unicode_glyphs.hpp"

#include "platform/cp437.hpp"

#include <array>
#include <cstddef>

namespace nelmo::emulation {

namespace {

struct NearGlyph {
    char32_t first;
    char32_t last;
    std::uint8_t code;
};

// Characters the code page lacks, by the glyph or the ASCII that stands for them.
constexpr NearGlyph near_glyphs[] = {
    {U'\u00A6', U'\u00A6', '|' }, // ¦ broken bar
    {U'\u00AD', U'\u00AD', '-' }, // soft hyphen
    {U'\u00B4', U'\u00B4', '\''}, // ´ acute accent
    {U'\u00B8', U'\u00B8', ',' }, // ¸ cedilla
    {U'\u00D7', U'\u00D7', 'x' }, // × multiplication sign
    {U'\u02B9', U'\u02B9', '\''}, // ʹ modifier prime
    {U'\u02BA', U'\u02BA', '"' }, // ʺ modifier double prime
    {U'\u02BC', U'\u02BC', '\''}, // ʼ modifier apostrophe
    {U'\u02C6', U'\u02C6', '^' }, // ˆ modifier circumflex
    {U'\u02DC', U'\u02DC', '~' }, // ˜ small tilde
    {U'\u03B2', U'\u03B2', 0xE1}, // β as ß
    {U'\u03BC', U'\u03BC', 0xE6}, // μ as µ
    {U'\u03D5', U'\u03D5', 0xED}, // ϕ as φ
    {U'\u2000', U'\u200A', ' ' }, // the typographic spaces
    {U'\u2010', U'\u2015', '-' }, // hyphens, figure dash, en and em dash, horizontal bar
    {U'\u2018', U'\u201B', '\''}, // ‘ ’ ‚ ‛ single quotes
    {U'\u201C', U'\u201F', '"' }, // “ ” „ ‟ double quotes
    {U'\u2024', U'\u2024', '.' }, // one dot leader
    {U'\u2026', U'\u2026', '.' }, // … ellipsis, in its one cell
    {U'\u202F', U'\u202F', ' ' }, // narrow no-break space
    {U'\u2032', U'\u2032', '\''}, // ′ prime
    {U'\u2033', U'\u2033', '"' }, // ″ double prime
    {U'\u2039', U'\u2039', '<' }, // ‹
    {U'\u203A', U'\u203A', '>' }, // ›
    {U'\u2043', U'\u2043', '-' }, // ⁃ hyphen bullet
    {U'\u2044', U'\u2044', '/' }, // ⁄ fraction slash
    {U'\u205F', U'\u205F', ' ' }, // medium mathematical space
    {U'\u2126', U'\u2126', 0xEA}, // Ω ohm sign as omega
    {U'\u21D0', U'\u21D0', 0x1B}, // ⇐ as ←
    {U'\u21D1', U'\u21D1', 0x18}, // ⇑ as ↑
    {U'\u21D2', U'\u21D2', 0x1A}, // ⇒ as →
    {U'\u21D3', U'\u21D3', 0x19}, // ⇓ as ↓
    {U'\u21D4', U'\u21D4', 0x1D}, // ⇔ as ↔
    {U'\u2205', U'\u2205', 0xED}, // ∅ as φ
    {U'\u2208', U'\u2208', 0xEE}, // ∈ as ε
    {U'\u2211', U'\u2211', 0xE4}, // ∑ as Σ
    {U'\u2212', U'\u2212', '-' }, // − minus sign
    {U'\u2215', U'\u2215', '/' }, // ∕ division slash
    {U'\u2216', U'\u2216', '\\'}, // ∖ set minus
    {U'\u2217', U'\u2217', '*' }, // ∗ asterisk operator
    {U'\u2223', U'\u2223', '|' }, // ∣ divides
    {U'\u2500', U'\u2500', 0xC4}, // ─ (also in the code page; heavy and dashed forms follow)
    {U'\u2501', U'\u2501', 0xC4}, // ━
    {U'\u2503', U'\u2503', 0xB3}, // ┃
    {U'\u2504', U'\u2505', 0xC4}, // ┄ ┅
    {U'\u2506', U'\u2507', 0xB3}, // ┆ ┇
    {U'\u2508', U'\u2509', 0xC4}, // ┈ ┉
    {U'\u250A', U'\u250B', 0xB3}, // ┊ ┋
    {U'\u250D', U'\u250F', 0xDA}, // ┍ ┎ ┏
    {U'\u2511', U'\u2513', 0xBF}, // ┑ ┒ ┓
    {U'\u2515', U'\u2517', 0xC0}, // ┕ ┖ ┗
    {U'\u2519', U'\u251B', 0xD9}, // ┙ ┚ ┛
    {U'\u251D', U'\u2523', 0xC3}, // ┝ .. ┣
    {U'\u2525', U'\u252B', 0xB4}, // ┥ .. ┫
    {U'\u252D', U'\u2533', 0xC2}, // ┭ .. ┳
    {U'\u2535', U'\u253B', 0xC1}, // ┵ .. ┻
    {U'\u253D', U'\u254B', 0xC5}, // ┽ .. ╋
    {U'\u254C', U'\u254D', 0xC4}, // ╌ ╍
    {U'\u254E', U'\u254F', 0xB3}, // ╎ ╏
    {U'\u256D', U'\u256D', 0xDA}, // ╭ as ┌
    {U'\u256E', U'\u256E', 0xBF}, // ╮ as ┐
    {U'\u256F', U'\u256F', 0xD9}, // ╯ as ┘
    {U'\u2570', U'\u2570', 0xC0}, // ╰ as └
    {U'\u2571', U'\u2571', '/' }, // ╱
    {U'\u2572', U'\u2572', '\\'}, // ╲
    {U'\u2573', U'\u2573', 'X' }, // ╳
    {U'\u2574', U'\u2574', 0xC4}, // ╴
    {U'\u2575', U'\u2575', 0xB3}, // ╵
    {U'\u2576', U'\u2576', 0xC4}, // ╶
    {U'\u2577', U'\u2577', 0xB3}, // ╷
    {U'\u2578', U'\u2578', 0xC4}, // ╸
    {U'\u2579', U'\u2579', 0xB3}, // ╹
    {U'\u257A', U'\u257A', 0xC4}, // ╺
    {U'\u257B', U'\u257B', 0xB3}, // ╻
    {U'\u257C', U'\u257C', 0xC4}, // ╼
    {U'\u257D', U'\u257D', 0xB3}, // ╽
    {U'\u257E', U'\u257E', 0xC4}, // ╾
    {U'\u257F', U'\u257F', 0xB3}, // ╿
    {U'\u2581', U'\u2584', 0xDC}, // ▁ ▂ ▃ ▄ lower blocks as ▄
    {U'\u2585', U'\u2588', 0xDB}, // ▅ ▆ ▇ █ as █
    {U'\u2589', U'\u258C', 0xDD}, // ▉ .. ▌ left blocks as ▌
    {U'\u258D', U'\u258F', 0xDD}, // ▍ ▎ ▏
    {U'\u2594', U'\u2594', 0xDF}, // ▔ as ▀
    {U'\u2595', U'\u2595', 0xDE}, // ▕ as ▐
    {U'\u25AA', U'\u25AB', 0xFE}, // ▪ ▫ as ■
    {U'\u25B4', U'\u25B4', 0x1E}, // ▴ as ▲
    {U'\u25B6', U'\u25B6', 0x10}, // ▶ as ►
    {U'\u25B8', U'\u25B8', 0x10}, // ▸ as ►
    {U'\u25BE', U'\u25BE', 0x1F}, // ▾ as ▼
    {U'\u25C0', U'\u25C0', 0x11}, // ◀ as ◄
    {U'\u25C2', U'\u25C2', 0x11}, // ◂ as ◄
    {U'\u25CF', U'\u25CF', 0x07}, // ● as •
    {U'\u25E6', U'\u25E6', 0x09}, // ◦ as ○
    {U'\u2713', U'\u2714', 0xFB}, // ✓ ✔ as √
    {U'\u2715', U'\u2718', 'x' }, // ✕ ✖ ✗ ✘
    {U'\u27F5', U'\u27F5', 0x1B}, // ⟵ as ←
    {U'\u27F6', U'\u27F6', 0x1A}, // ⟶ as →
};

struct NoWidth {
    char32_t first;
    char32_t last;
};

// Characters drawn over the one before them or not at all.
constexpr NoWidth no_width[] = {
    {U'\u0300',     U'\u036F'    }, // combining diacritical marks
    {U'\u1AB0',     U'\u1AFF'    }, // combining marks, extended
    {U'\u1DC0',     U'\u1DFF'    }, // combining marks, supplement
    {U'\u200B',     U'\u200F'    }, // zero-width space, joiners, direction marks
    {U'\u2060',     U'\u2064'    }, // word joiner and invisible operators
    {U'\u20D0',     U'\u20FF'    }, // combining marks for symbols
    {U'\uFE00',     U'\uFE0F'    }, // variation selectors
    {U'\uFE20',     U'\uFE2F'    }, // combining half marks
    {U'\uFEFF',     U'\uFEFF'    }, // byte order mark
    {U'\U000E0100', U'\U000E01EF'}, // variation selectors, supplement
};

constexpr std::size_t page_size = GlyphPages::page_size;
// No glyph in a page; 0 is no cell code the decoder writes (it is an empty cell).
constexpr std::uint8_t none = 0;

constexpr void add(GlyphPages& pages, char32_t code_point, std::uint8_t code) {
    const auto page = static_cast<std::size_t>(code_point / page_size);
    if (pages.slot_of_page[page] == 0) {
        if (pages.used == GlyphPages::pages_held) return; // a test walks every row
        pages.slot_of_page[page] = static_cast<std::uint8_t>(++pages.used);
    }
    pages.glyphs[pages.slot_of_page[page] - 1][code_point % page_size] = code;
}

bool takes_no_cell(char32_t code_point) {
    for (const auto& range : no_width) {
        if (code_point >= range.first && code_point <= range.last) return true;
    }
    return false;
}

} // namespace

// The code page's own glyphs first (its codes 0x01-0x1F and 0x7F-0xFF; the printable ASCII
// codes never reach the decoder), then the near ones where the code page has none. Built at
// compile time: read-only data every process shares, not 4 KB each one writes at start.
constinit const GlyphPages glyph_pages = [] {
    GlyphPages pages;
    for (std::size_t code = 0x01; code < 0x100; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;
        add(pages, platform::cp437_unicode[code], static_cast<std::uint8_t>(code));
    }
    for (const auto& row : near_glyphs) {
        for (char32_t c = row.first; c <= row.last; ++c) {
            if (pages.code_of(c) == none) add(pages, c, row.code);
        }
    }
    return pages;
}();

std::optional<std::uint8_t> unlisted_glyph(char32_t code_point) {
    if (takes_no_cell(code_point)) return std::nullopt;
    return replacement_glyph;
}

} // namespace nelmo::emulation
