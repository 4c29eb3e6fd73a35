#include "emulation/cursor.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void cursor_up(core::Terminal&, std::uint8_t) {}
void cursor_down(core::Terminal&, std::uint8_t) {}
void cursor_forward(core::Terminal&, std::uint8_t) {}
void cursor_backward(core::Terminal&, std::uint8_t) {}
void cursor_position(core::Terminal&, std::uint8_t) {}
void erase_in_display(core::Terminal&, std::uint8_t) {}
void erase_in_line(core::Terminal&, std::uint8_t) {}
void insert_lines(core::Terminal&, std::uint8_t) {}
void delete_lines(core::Terminal&, std::uint8_t) {}
void insert_characters(core::Terminal&, std::uint8_t) {}
void delete_characters(core::Terminal&, std::uint8_t) {}
void set_scrolling_region(core::Terminal&, std::uint8_t) {}
void index(core::Terminal&, std::uint8_t) {}
void next_line(core::Terminal&, std::uint8_t) {}
void reverse_index(core::Terminal&, std::uint8_t) {}
void save_cursor(core::Terminal&, std::uint8_t) {}
void restore_cursor(core::Terminal&, std::uint8_t) {}

void home_cursor(core::Terminal& t) {
    t.video.set_cursor(0, t.emulator.top_limit, 0);
}

void erase_cursor_region(core::Terminal& t) {
    screen::clear_window(t, platform::Window{t.emulator.top_limit, 0, t.emulator.bottom_limit, 79});
    screen::apply_cursor_shape(t);
}

std::uint8_t blank_attribute(const core::Terminal& t) {
    return t.settings.screen_light == 1 ? 0x70 : 0x07;
}

} // namespace nelmo::emulation
