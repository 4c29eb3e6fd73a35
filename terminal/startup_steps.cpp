// Installing the handlers, the reset, and the state that start-up leaves with the record in
// memory; the pieces of start-up that power_on shares with it.
#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "emulation/cursor.hpp"
#include "emulation/modes.hpp"
#include "screen/status_line.hpp"
#include "serial/serial_port.hpp"
#include "setup/user_memory.hpp"
#include "terminal/hooks.hpp"
#include "terminal/startup.hpp"

namespace nelmo::terminal {

using namespace core;

namespace {

// Only ansi_mode 1 selects the ANSI keys; other values give the VT52 table. Both pointers get the
// numeric table, so a reset also ends a keypad mode the host had chosen.
void select_key_tables(Terminal& t) {
    const bool ansi = t.settings.ansi_mode == 1;
    const auto* table = ansi ? &keyboard::ansi_numeric_keys : &keyboard::vt52_numeric_keys;
    t.emulator.key_table = table;
    t.emulator.mode_key_table = table;
    t.settings.mode_code = mode_code_for(t.settings);
}

} // namespace

// Called once by start_up, outside its restart loop, so the saved states are those found before
// the program changed them.
void note_dos_states(Terminal& t) {
    connect_hooks(t);
    designate_ground_table(t.settings);
    t.emulator.active_set = emulation::CharsetSlot::g0;
    t.emulator.saved_active_set = emulation::CharsetSlot::g0;
    auto& machine = t.platform.machine();
    auto& s = t.startup;
    s.os_major_version = machine.dos_major_version();
    // Major version 0 stands for DOS 1, where nothing is saved here; the exit paths test the same
    // field before they put break checking and write-verify back.
    if (s.os_major_version == 0) return;
    s.saved_cursor_shape = t.video.cursor_shape();
    s.saved_break_state = machine.break_checking() ? 1 : 0;
    s.saved_verify_state = machine.write_verify() ? 1 : 0;
    // Must follow the reading of the old state above, or the exit would leave write-verify on.
    machine.set_write_verify(true);
}

std::uint8_t read_equipment(Terminal& t) {
    const std::uint16_t word = t.platform.machine().equipment_word();
    // For example 0x4230 gives 1 printer (bits 14-15), 1 serial port (bits 9-11) and adapter 3,
    // monochrome (bits 4-5).
    const auto printers = static_cast<std::uint8_t>((word >> 14) & 0x03);
    const auto serial_ports = static_cast<std::uint8_t>((word >> 9) & 0x07);
    const auto adapter = static_cast<std::uint8_t>((word >> 4) & 0x03);
    // A count of 0 leaves the earlier value standing.
    if (printers != 0) t.emulator.printer_count = printers;
    if (serial_ports != 0) t.startup.serial_port_count = serial_ports;
    if (adapter == 0) return adapter;
    t.emulator.display_adapter = adapter;
    const bool dos1 = t.startup.os_major_version == 0;
    // Under DOS 1 no cursor shape was read, so the exit gets the usual underline: the colour one,
    // replaced below on a monochrome adapter.
    if (dos1) t.startup.saved_cursor_shape = screen::colour_cursor_shapes.underline_cursor_shape;
    if (adapter == platform::monochrome_adapter) {
        t.cursor_shapes = screen::monochrome_cursor_shapes;
        if (dos1) {
            t.startup.saved_cursor_shape = screen::monochrome_cursor_shapes.underline_cursor_shape;
        }
    }
    return adapter;
}

void install_handlers(Terminal& t) {
    t.emulator.insert_mode = 0;
    t.startup.critical_prompt.install(t);
    serial::init_serial_port(t);
    serial::ring_reset(t);
    screen::draw_status_line(t);
    emulation::apply_screen_attributes(t);
    // From here on end_before_running takes the full exit path, which also shuts the serial port
    // down.
    t.startup.handlers_installed = true;
}

void reset_terminal(Terminal& t) {
    select_key_tables(t);
    install_handlers(t);
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
}

// Start-up without the notice, the settings files and the dialing directory; it returns instead of
// entering the main loop. The port is selected after the adjustments, so a port number changed by
// them counts.
void power_on(Terminal& t) {
    note_dos_states(t);
    setup::note_display_adapter(t, read_equipment(t));
    setup::apply_startup_adjustments(t);
    serial::select_serial_port(t, t.settings.com_port);
    reset_terminal(t);
}

} // namespace nelmo::terminal
