// The printer: auto print, printer controller mode, print screen and print line.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void media_copy(core::Terminal& t, std::uint8_t code); // MC

void printer_out(core::Terminal& t, std::uint8_t byte);
std::uint8_t printer_status(core::Terminal& t);
// A printer is installed and reports ready.
bool printer_ready(core::Terminal& t);
void auto_print_copy(core::Terminal& t, std::uint8_t byte);
void print_line(core::Terminal& t, int row);
void print_screen(core::Terminal& t);
void print_cursor_line(core::Terminal& t);
void printer_controller_on(core::Terminal& t); // only if ready
void printer_controller_off(core::Terminal& t);
void toggle_auto_print(core::Terminal& t); // only if ready
void auto_print_on(core::Terminal& t);
void auto_print_off(core::Terminal& t);

} // namespace nelmo::emulation
