#include "core/terminal.hpp"

#include <algorithm>

namespace nelmo::core {

// General Default writes 300 bit/s, no parity, 7 data bits and keeps the stop-bit flag in step
// with the two_stop_bits switch it has just restored, so the line and SET UP B agree.
void select_general_default(Terminal& t) {
    auto& s = t.settings;
    std::copy(s.default_features.begin(), s.default_features.end(), s.switches().begin());
    s.line_parameters = 0x42;
    derive_stop_bit_flag(s);

    auto& e = t.emulator;
    e.g0_set = emulation::ascii_set;
    e.g1_set = emulation::ascii_set;
    e.active_set = emulation::CharsetSlot::g0;
    e.key_table = e.mode_key_table;
    e.base_attribute = platform::normal_video;
    e.reverse_attribute = platform::reverse_video;
    e.top_margin = 0;
    e.bottom_margin = platform::last_terminal_row;
    e.top_limit = 0;
    e.bottom_limit = platform::last_terminal_row;
    e.auto_print = 0;
    e.printer_controller = 0;
    e.kbd_locked = 0;
    e.saved_cursor = {0, 0};
    e.cursor_key_mode = 0;

    s.answerback_delimiter = '.';
    s.answerback_text[0] = '.';
    select_tab_default(s);
}

} // namespace nelmo::core
