// Tab stops: HT, HTS, TBC and the local tab keys.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void horizontal_tab(core::Terminal& t, std::uint8_t code); // HT
void set_tab_stop(core::Terminal& t, std::uint8_t code);   // HTS
void tab_clear(core::Terminal& t, std::uint8_t code);      // TBC

void set_tab_at_cursor(core::Terminal& t);
void clear_tab_at_cursor(core::Terminal& t);
void clear_all_tabs(core::Terminal& t);

} // namespace nelmo::emulation
