// SGR with colours, for a host of today on the colour display: the ANSI colours (30-37,
// 40-47, the bright 90-97 and 100-107, 39 and 49 for the screen's own) and the 256-colour and
// direct forms of 38 and 48 as the nearest of the PC's colours, set in the PC attribute beside
// bold, blink and reverse. The PC's bright background is its blink bit, so a bright background
// shows as the dark one.
#pragma once

#include "core/emulator_state.hpp"

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

// The SGR of the sequence just read, with colours.
void select_colour_rendition(core::Terminal& t);

// The PC colour (CGA order, 0-15) nearest to an RGB colour; `bright` allows colours 8-15.
std::uint8_t nearest_pc_colour(int red, int green, int blue, bool bright);
// The PC colour of an entry of the 256-colour palette.
std::uint8_t pc_colour_of_index(int index, bool bright);

} // namespace nelmo::emulation
