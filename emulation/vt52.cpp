// VT52 mode: switching between the modes, the keypad and graphics modes and the direct cursor
// address, whose coordinates are stopped at the edges of the screen.
#include "emulation/vt52.hpp"

#include "core/terminal.hpp"
#include "emulation/cursor.hpp"
#include "emulation/parser.hpp"
#include "screen/status_line.hpp"

#include <algorithm>

namespace nelmo::emulation {

namespace {

constexpr std::uint8_t ansi_mode_code = 0;
constexpr std::uint8_t vt52_mode_code = 2;
constexpr int coordinate_offset = 0x20;

void select_mode_keys(core::Terminal& t, const keyboard::KeyStringTable& table) {
    t.emulator.key_table = &table;
    t.emulator.mode_key_table = &table;
}

// A coordinate byte of ESC Y, from 0x20 on, stopped at the last row or column.
int coordinate(std::uint8_t byte, int last) {
    return std::clamp(int{byte} - coordinate_offset, 0, last);
}

} // namespace

void enter_vt52_mode(core::Terminal& t) {
    t.settings.ansi_mode = 0;
    t.settings.mode_code = vt52_mode_code;
    select_mode_keys(t, keyboard::vt52_numeric_keys);
}

void enter_ansi_mode(core::Terminal& t, std::uint8_t) {
    t.settings.ansi_mode = 1;
    t.settings.mode_code = ansi_mode_code;
    select_mode_keys(t, keyboard::ansi_numeric_keys);
}

void enter_alternate_keypad(core::Terminal& t, std::uint8_t) {
    t.emulator.key_table = &keyboard::vt52_application_keys;
    screen::show_keypad_mode(t, true);
    t.emulator.cursor_key_mode = 0;
}

void exit_alternate_keypad(core::Terminal& t, std::uint8_t) {
    t.emulator.key_table = &keyboard::vt52_numeric_keys;
    screen::show_keypad_mode(t, false);
    t.emulator.cursor_key_mode = 0;
}

void enter_graphics_mode(core::Terminal& t, std::uint8_t) {
    t.emulator.g0_set = special_graphics_set;
}

void exit_graphics_mode(core::Terminal& t, std::uint8_t) {
    t.emulator.g0_set = t.settings.uk_charset == 1 ? uk_set : ascii_set;
}

void direct_cursor_address(core::Terminal& t, std::uint8_t) {
    const int row = coordinate(read_sequence_byte(t), platform::last_terminal_row);
    const int column = coordinate(read_sequence_byte(t), platform::last_column);
    t.emulator.params[0] = static_cast<std::uint8_t>(row + 1);
    t.emulator.params[1] = static_cast<std::uint8_t>(column + 1);
    cursor_position(t, 'H');
}

} // namespace nelmo::emulation
