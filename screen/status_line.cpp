#include "screen/status_line.hpp"

#include "core/terminal.hpp"

namespace nelmo::screen {

void write_status_text(core::Terminal&, int, std::string_view) {}
void write_status_mark(core::Terminal&, int, std::uint8_t) {}
void show_online_label(core::Terminal&) {}
void show_local_label(core::Terminal&) {}
void refresh_lock_indicators(core::Terminal&) {}
void refresh_status(core::Terminal&) {}
void draw_status_line(core::Terminal&) {}

} // namespace nelmo::screen
