#include "emulation/reports.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void identify(core::Terminal&, std::uint8_t) {}
void device_status_report(core::Terminal&, std::uint8_t) {}
void send_answerback(core::Terminal&, std::uint8_t) {}
void report_terminal_ok(core::Terminal&) {}
void report_cursor_position(core::Terminal&) {}
void report_printer_status(core::Terminal&) {}

} // namespace nelmo::emulation
