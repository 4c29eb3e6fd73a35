// Installing the handlers, and the state that start-up leaves with the record in memory.
#include "core/terminal.hpp"
#include "emulation/cursor.hpp"
#include "screen/status_line.hpp"

namespace nelmo::core {

namespace {

void select_key_tables(Terminal& t) {
    const bool ansi = t.settings.ansi_mode == 1;
    const auto* table = ansi ? &keyboard::ansi_numeric_keys : &keyboard::vt52_numeric_keys;
    t.emulator.key_table = table;
    // Both pointers start on the same table; select_general_default later copies mode_key_table
    // back into key_table.
    t.emulator.mode_key_table = table;
    t.settings.mode_code = mode_code_for(t.settings);
}

void apply_screen_attributes(Terminal& t) {
    auto& e = t.emulator;
    const bool light = t.settings.screen_light == 1;
    // 0x70 is 0x07 with foreground and background swapped, so reverse video on a light screen is
    // light on dark.
    e.current_attribute = light ? 0x70 : 0x07;
    e.base_attribute = e.current_attribute;
    e.reverse_attribute = light ? 0x07 : 0x70;
}

} // namespace

void install_handlers(Terminal& t) {
    t.emulator.insert_mode = 0;
    serial::init_serial_port(t);
    serial::ring_reset(t);
    screen::draw_status_line(t);
    apply_screen_attributes(t);
    t.startup.handlers_installed = true;
}

void power_on(Terminal& t) {
    auto& s = t.settings;
    designate_ground_table(s);
    t.emulator.active_set = emulation::CharsetSlot::g0;
    t.emulator.saved_active_set = emulation::CharsetSlot::g0;
    derive_stop_bit_flag(s);
    // With any other value g0_set and g1_set keep what they held, which is ascii_set in a fresh
    // EmulatorState.
    if (s.uk_charset == 1) {
        t.emulator.g0_set = emulation::uk_set;
        t.emulator.g1_set = emulation::uk_set;
    }
    // Bit 0 alone picks the digit: 0 gives '1', 1 gives '2', and 2 would give '1' again, while
    // select_serial_port gets the value unmasked.
    t.setup.com_port_digit = static_cast<char>('1' + (s.com_port & 1));
    serial::select_serial_port(t, s.com_port);
    select_key_tables(t);
    install_handlers(t);
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
}

} // namespace nelmo::core
