#include "emulation/colours.hpp"

#include "core/terminal.hpp"
#include "emulation/cursor.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace nelmo::emulation {

namespace {

using platform::blink_bit;
using platform::bold_bit;

struct Rgb {
    int red;
    int green;
    int blue;
};

// The PC's sixteen colours in the order of the attribute's colour bits.
constexpr Rgb pc_palette[] = {
    {0x00, 0x00, 0x00}, // black
    {0x00, 0x00, 0xAA}, // blue
    {0x00, 0xAA, 0x00}, // green
    {0x00, 0xAA, 0xAA}, // cyan
    {0xAA, 0x00, 0x00}, // red
    {0xAA, 0x00, 0xAA}, // magenta
    {0xAA, 0x55, 0x00}, // brown
    {0xAA, 0xAA, 0xAA}, // light grey
    {0x55, 0x55, 0x55}, // dark grey
    {0x55, 0x55, 0xFF}, // light blue
    {0x55, 0xFF, 0x55}, // light green
    {0x55, 0xFF, 0xFF}, // light cyan
    {0xFF, 0x55, 0x55}, // light red
    {0xFF, 0x55, 0xFF}, // light magenta
    {0xFF, 0xFF, 0x55}, // yellow
    {0xFF, 0xFF, 0xFF}, // white
};

// The ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) as the PC's.
constexpr std::array<std::uint8_t, 8> pc_of_ansi{0, 4, 2, 6, 1, 5, 3, 7};

// The six levels of the 256-colour cube.
constexpr std::array<int, 6> cube_levels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

constexpr std::uint8_t screen_foreground(bool light) {
    return light ? 0 : 7;
}
constexpr std::uint8_t screen_background(bool light) {
    return light ? 7 : 0;
}

bool light_screen(const core::Terminal& t) {
    return t.settings.screen_light == 1;
}

ColourRendition plain(const core::Terminal& t) {
    ColourRendition r;
    r.foreground = screen_foreground(light_screen(t));
    r.background = screen_background(light_screen(t));
    return r;
}

// The rendition SGR starts from: its own, unless something else set the attributes since, in
// which case the attribute in force is read back (its intensity as bold).
ColourRendition rendition_in_force(const core::Terminal& t) {
    const auto& e = t.emulator;
    const auto& c = t.colours;
    if (c.written && c.base_written == e.base_attribute &&
        c.reverse_written == e.reverse_attribute && c.current_written == e.current_attribute) {
        return c;
    }
    const Byte a = e.current_attribute;
    ColourRendition r;
    r.reverse = a == e.reverse_attribute && e.reverse_attribute != e.base_attribute;
    const Byte low = a & 0x07;
    const Byte high = (a >> 4) & 0x07;
    r.foreground = r.reverse ? high : low;
    r.background = r.reverse ? low : high;
    r.bold = (a & bold_bit) != 0;
    r.blink = (a & blink_bit) != 0;
    return r;
}

// Normal text in the colours, reverse text with them exchanged; bold, blink and reverse as the
// rendition says.
void write_attributes(core::Terminal& t, ColourRendition r) {
    auto& e = t.emulator;
    const Byte marks = r.blink ? blink_bit : Byte{0};
    const Byte foreground = r.foreground & 0x07;
    const bool intense = r.bold || r.foreground >= 8;
    e.base_attribute =
        static_cast<Byte>(marks | (r.background << 4) | (intense ? bold_bit : 0) | foreground);
    e.reverse_attribute =
        static_cast<Byte>(marks | (foreground << 4) | (r.bold ? bold_bit : 0) | r.background);
    e.current_attribute = r.reverse ? e.reverse_attribute : e.base_attribute;
    r.base_written = e.base_attribute;
    r.reverse_written = e.reverse_attribute;
    r.current_written = e.current_attribute;
    r.written = true;
    t.colours = r;
}

// 38 and 48: 5;n (the 256-colour palette) or 2;r;g;b; the colour, and how many parameters it
// took after the 38 or 48, or nothing when they are not there.
struct ExtendedColour {
    std::uint8_t colour;
    std::size_t taken;
};

std::optional<ExtendedColour> extended_colour(const core::Terminal& t, std::size_t at,
                                              std::size_t held, bool bright) {
    const auto& p = t.emulator.params;
    if (at + 1 >= held) return std::nullopt;
    if (p[at + 1] == 5 && at + 2 < held)
        return ExtendedColour{pc_colour_of_index(p[at + 2], bright), 2};
    if (p[at + 1] == 2 && at + 4 < held) {
        return ExtendedColour{nearest_pc_colour(p[at + 2], p[at + 3], p[at + 4], bright), 4};
    }
    return std::nullopt;
}

// One parameter; how many more after it the rendition took.
std::size_t apply_parameter(core::Terminal& t, ColourRendition& r, std::size_t at,
                            std::size_t held) {
    const Byte value = t.emulator.params[at];
    if (value >= 30 && value <= 37) {
        r.foreground = pc_of_ansi[value - 30];
    } else if (value >= 90 && value <= 97) {
        r.foreground = static_cast<std::uint8_t>(pc_of_ansi[value - 90] + 8);
    } else if (value >= 40 && value <= 47) {
        r.background = pc_of_ansi[value - 40];
    } else if (value >= 100 && value <= 107) {
        r.background = pc_of_ansi[value - 100];
    } else if (value == 38 || value == 48) {
        const bool foreground = value == 38;
        const auto colour = extended_colour(t, at, held, foreground);
        if (!colour) return held - at - 1; // the rest of the sequence is no rendition
        (foreground ? r.foreground : r.background) = colour->colour;
        return colour->taken;
    } else {
        switch (value) {
        case 0: r = plain(t); break;
        case 1: r.bold = true; break;
        case 2: // not a rendition: the cursor region erased and the cursor home
            erase_cursor_region(t);
            home_cursor(t);
            break;
        case 5: r.blink = true; break;
        case 7: r.reverse = true; break;
        case 22: r.bold = false; break;
        case 25: r.blink = false; break;
        case 27: r.reverse = false; break;
        case 39: r.foreground = screen_foreground(light_screen(t)); break;
        case 49: r.background = screen_background(light_screen(t)); break;
        default: break;
        }
    }
    return 0;
}

// Apart in brightness and in the two colour differences, so that a grey is nearest to a grey
// and not to a colour of the same brightness.
int squared_distance(Rgb a, Rgb b) {
    const auto luma = [](Rgb c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; };
    const int la = luma(a);
    const int lb = luma(b);
    const int brightness = la - lb;
    const int blue = (a.blue - la) - (b.blue - lb);
    const int red = (a.red - la) - (b.red - lb);
    return brightness * brightness + blue * blue + red * red;
}

} // namespace

void select_colour_rendition(core::Terminal& t) {
    const std::size_t held =
        std::min<std::size_t>(t.emulator.param_count, t.emulator.params.size());
    ColourRendition r = rendition_in_force(t);
    for (std::size_t at = 0; at < held; ++at) {
        at += apply_parameter(t, r, at, held);
    }
    write_attributes(t, r);
}

std::uint8_t nearest_pc_colour(int red, int green, int blue, bool bright) {
    const Rgb wanted{red, green, blue};
    const std::size_t colours = bright ? std::size(pc_palette) : 8;
    std::size_t best = 0;
    for (std::size_t i = 1; i < colours; ++i) {
        if (squared_distance(wanted, pc_palette[i]) < squared_distance(wanted, pc_palette[best])) {
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::uint8_t pc_colour_of_index(int index, bool bright) {
    if (index < 8) return pc_of_ansi[static_cast<std::size_t>(index)];
    if (index < 16) {
        const std::uint8_t dark = pc_of_ansi[static_cast<std::size_t>(index - 8)];
        return bright ? static_cast<std::uint8_t>(dark + 8) : dark;
    }
    if (index < 232) {
        const int cube = index - 16;
        return nearest_pc_colour(cube_levels[static_cast<std::size_t>(cube / 36)],
                                 cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
                                 cube_levels[static_cast<std::size_t>(cube % 6)], bright);
    }
    const int grey = 8 + 10 * (index - 232);
    return nearest_pc_colour(grey, grey, grey, bright);
}

} // namespace nelmo::emulation
