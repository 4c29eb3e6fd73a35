// SGR with colours, for a host of today on the colour display: the ANSI colours (30-37,
// 40-47, the bright 90-97 and 100-107, 39 and 49 for the screen's own) and the 256-colour and
// direct forms of 38 and 48 as the nearest of the PC's colours, set in the PC attribute beside
// bold, blink and reverse. The PC's bright background is its blink bit, so a bright background
// shows as the dark one.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

// What SGR last set, to tell a bright colour from bold text in the same intensity bit; the
// attributes it wrote tell whether anything else (SET UP, the light screen, ESC 8) has set
// them since.
struct ColourRendition {
    std::uint8_t foreground = 7; // the PC's colour 0-15, 8-15 bright
    std::uint8_t background = 0; // 0-7
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    std::uint8_t base_written = 0;
    std::uint8_t reverse_written = 0;
    std::uint8_t current_written = 0;
    bool written = false;
};

// Whether SGR sets colours: a host of today asked for them and the display shows them.
bool shows_colours(const core::Terminal& t);
// The SGR of the sequence just read, with colours.
void select_colour_rendition(core::Terminal& t);

// The PC colour (CGA order, 0-15) nearest to an RGB colour; `bright` allows colours 8-15.
std::uint8_t nearest_pc_colour(int red, int green, int blue, bool bright);
// The PC colour of an entry of the 256-colour palette.
std::uint8_t pc_colour_of_index(int index, bool bright);

} // namespace nelmo::emulation
