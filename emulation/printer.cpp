#include "emulation/printer.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void media_copy(core::Terminal&, std::uint8_t) {}
void vt52_print_cursor_line(core::Terminal&, std::uint8_t) {}
void vt52_printer_controller_on(core::Terminal&, std::uint8_t) {}
void vt52_printer_controller_off(core::Terminal&, std::uint8_t) {}
void vt52_print_screen(core::Terminal&, std::uint8_t) {}
void vt52_auto_print_on(core::Terminal&, std::uint8_t) {}
void vt52_auto_print_off(core::Terminal&, std::uint8_t) {}
void printer_out(core::Terminal&, std::uint8_t) {}
std::uint8_t printer_status(core::Terminal&) {
    return 0;
}
bool printer_ready(core::Terminal&) {
    return false;
}
void auto_print_copy(core::Terminal&, std::uint8_t) {}
void print_line(core::Terminal&, int) {}
void print_screen(core::Terminal&) {}
void print_cursor_line(core::Terminal&) {}
void printer_controller_on(core::Terminal&) {}
void printer_controller_off(core::Terminal&) {}
void toggle_auto_print(core::Terminal&) {}

} // namespace nelmo::emulation
