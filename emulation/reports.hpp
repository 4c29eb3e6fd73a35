// Answers to the host: device attributes, status reports and the answerback.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void identify(core::Terminal& t, std::uint8_t code);             // DA, DECID, VT52 ESC Z
void device_status_report(core::Terminal& t, std::uint8_t code); // DSR
void send_answerback(core::Terminal& t, std::uint8_t code);      // ENQ

void report_terminal_ok(core::Terminal& t);
void report_cursor_position(core::Terminal& t);
void report_printer_status(core::Terminal& t);

} // namespace nelmo::emulation
