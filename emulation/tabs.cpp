#include "emulation/tabs.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void horizontal_tab(core::Terminal&, std::uint8_t) {}
void set_tab_stop(core::Terminal&, std::uint8_t) {}
void tab_clear(core::Terminal&, std::uint8_t) {}
void set_tab_at_cursor(core::Terminal&) {}
void clear_tab_at_cursor(core::Terminal&) {}
void clear_all_tabs(core::Terminal&) {}

} // namespace nelmo::emulation
