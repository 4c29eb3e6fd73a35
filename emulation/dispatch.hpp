// The dispatch tables of received bytes: the GroundTable for bytes 0x00-0x7F, the two
// EscFinalTables (ANSI and VT52 mode) and the CsiFinalTable. One handler signature for all:
// the handler gets the byte that selected it.
#pragma once

#include <array>
#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

using Handler = void (*)(core::Terminal& t, std::uint8_t code);

// Where the main loop goes on after a GroundTable handler.
enum class Resume : std::uint8_t { top, keyboard_step };

struct GroundEntry {
    Handler handler;
    Resume resume;
};

extern const std::array<GroundEntry, 128> ground_table;
extern const std::array<Handler, 80> ansi_esc_final_table; // finals 0x30-0x7F
extern const std::array<Handler, 80> vt52_esc_final_table; // finals 0x30-0x7F
extern const std::array<Handler, 64> csi_final_table;      // finals 0x40-0x7F

// Every entry the tables do not list.
void ignored(core::Terminal& t, std::uint8_t code);

} // namespace nelmo::emulation
