#include "emulation/display.hpp"

#include "core/main_loop.hpp"
#include "core/terminal.hpp"

namespace nelmo::emulation {

// Placeholder until character output is built: writes and advances, CR and LF move.
void display_char(core::Terminal& t, std::uint8_t code) {
    auto cursor = t.video.get_cursor(0);
    if (code == 0x0D) {
        t.video.set_cursor(0, cursor.row, 0);
        return;
    }
    if (code == 0x0A) {
        if (cursor.row < 23) t.video.set_cursor(0, cursor.row + 1, cursor.column);
        return;
    }
    if (code < 0x20) return;
    t.video.write_cells(0, code, t.emulator.current_attribute);
    if (cursor.column < 79) t.video.set_cursor(0, cursor.row, cursor.column + 1);
}

void display_message(core::Terminal& t, std::string_view text) {
    for (const char c : text) {
        if (c == '$') return;
        display_char(t, static_cast<std::uint8_t>(c));
    }
}

std::uint8_t translate_char(std::uint8_t, std::uint8_t code) {
    return code;
}

void display_received(core::Terminal& t, std::uint8_t code) {
    display_char(t, code);
}
void display_as_line_feed(core::Terminal& t, std::uint8_t) {
    display_char(t, 0x0A);
}
void invoke_g1(core::Terminal&, std::uint8_t) {}
void invoke_g0(core::Terminal&, std::uint8_t) {}
void designate_special_graphics(core::Terminal&, std::uint8_t) {}
void designate_uk(core::Terminal&, std::uint8_t) {}
void designate_ascii(core::Terminal&, std::uint8_t) {}
void scroll_region_up(core::Terminal&) {}

} // namespace nelmo::emulation
