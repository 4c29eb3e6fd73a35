// The LocalCommandTable, written as rows of scan code and handler with the key in the comment
// and expanded at compile time into the 133 entries the main loop indexes; every scan code
// without a row beeps.
#include "keyboard/local_commands.hpp"

#include "core/main_loop.hpp"
#include "core/startup.hpp"
#include "core/terminal.hpp"
#include "dialer/dialing_directory.hpp"
#include "emulation/cursor.hpp"
#include "emulation/parser.hpp"
#include "emulation/printer.hpp"
#include "emulation/reports.hpp"
#include "emulation/tabs.hpp"
#include "serial/flow_control.hpp"
#include "setup/setup_screen.hpp"
#include "transfer/transfer_commands.hpp"

namespace nelmo::keyboard {

namespace {

constexpr std::uint8_t edit_count = 5;

void unassigned(core::Terminal& t, std::uint8_t) {
    core::beep(t);
}

void send_nul(core::Terminal& t, std::uint8_t) {
    core::send_key_byte(t, 0x00);
}

void send_backspace(core::Terminal& t, std::uint8_t) {
    core::send_key_byte(t, 0x08);
}

void toggle_local_echo(core::Terminal& t, std::uint8_t) {
    t.settings.local_echo = t.settings.local_echo == 0 ? 1 : 0;
}

void reset(core::Terminal& t, std::uint8_t) {
    core::reset_terminal(t);
}

void clear_screen(core::Terminal& t, std::uint8_t) {
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
}

// ICH and DCH read their count from the sequence fields, as after ESC [ 5 @.
void with_count(core::Terminal& t, void (*edit)(core::Terminal&, std::uint8_t),
                std::uint8_t final_byte) {
    t.emulator.params.fill(0);
    t.emulator.params[0] = edit_count;
    t.emulator.param_count = 1;
    edit(t, final_byte);
}

void insert_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::insert_characters, '@');
}

void delete_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::delete_characters, 'P');
}

void printer_controller_on(core::Terminal& t, std::uint8_t) {
    emulation::printer_controller_on(t);
}

void printer_controller_off(core::Terminal& t, std::uint8_t) {
    emulation::printer_controller_off(t);
}

void print_cursor_line(core::Terminal& t, std::uint8_t) {
    emulation::print_cursor_line(t);
}

void release_xoff(core::Terminal& t, std::uint8_t) {
    serial::on_host_xon(t, serial::xon);
}

void answerback(core::Terminal& t, std::uint8_t) {
    emulation::send_answerback(t, 0x05);
}

void toggle_show_esc(core::Terminal& t, std::uint8_t) {
    emulation::toggle_show_esc_mode(t);
}

void toggle_pass_nul_del(core::Terminal& t, std::uint8_t) {
    t.port.pass_nul_del = t.port.pass_nul_del == 0 ? 1 : 0;
}

void setup(core::Terminal& t, std::uint8_t) {
    setup::run_setup(t);
}

void directory(core::Terminal& t, std::uint8_t) {
    transfer::directory_command(t);
}

void receive_file(core::Terminal& t, std::uint8_t) {
    transfer::receive_file_command(t);
}

void send_file(core::Terminal& t, std::uint8_t) {
    transfer::send_file_command(t);
}

void print_screen(core::Terminal& t, std::uint8_t) {
    emulation::print_screen(t);
}

void toggle_auto_print(core::Terminal& t, std::uint8_t) {
    emulation::toggle_auto_print(t);
}

void send_break(core::Terminal& t, std::uint8_t) {
    serial::send_break(t);
}

void quit(core::Terminal& t, std::uint8_t) {
    core::terminate_emulator(t);
}

void dialing_directory(core::Terminal& t, std::uint8_t) {
    dialer::run_dialing_directory(t);
}

void restart(core::Terminal& t, std::uint8_t) {
    core::restart_terminal(t);
}

void cursor_position_report(core::Terminal& t, std::uint8_t) {
    emulation::report_cursor_position(t);
}

void terminal_ok_report(core::Terminal& t, std::uint8_t) {
    emulation::report_terminal_ok(t);
}

void printer_status_report(core::Terminal& t, std::uint8_t) {
    emulation::report_printer_status(t);
}

void identification(core::Terminal& t, std::uint8_t) {
    emulation::identify(t, 'c');
}

void nothing(core::Terminal&, std::uint8_t) {}

void clear_tab(core::Terminal& t, std::uint8_t) {
    emulation::clear_tab_at_cursor(t);
}

void set_tab(core::Terminal& t, std::uint8_t) {
    emulation::set_tab_at_cursor(t);
}

void clear_all_tabs(core::Terminal& t, std::uint8_t) {
    emulation::clear_all_tabs(t);
}

struct CommandRow {
    std::uint8_t scan;
    LocalCommand handler;
};

constexpr CommandRow command_rows[] = {
    {0x03, send_nul              }, // Ctrl-2
    {0x0F, send_backspace        }, // Shift-Tab
    {0x12, toggle_local_echo     }, // Alt-E
    {0x13, reset                 }, // Alt-R
    {0x14, clear_screen          }, // Alt-T
    {0x18, insert_five           }, // Alt-O
    {0x19, delete_five           }, // Alt-P
    {0x1F, printer_controller_on }, // Alt-S
    {0x20, printer_controller_off}, // Alt-D
    {0x22, print_cursor_line     }, // Alt-G
    {0x2D, release_xoff          }, // Alt-X
    {0x30, answerback            }, // Alt-B
    {0x31, toggle_show_esc       }, // Alt-N
    {0x32, toggle_pass_nul_del   }, // Alt-M
    {0x48, send_cursor_key       }, // Up
    {0x4B, send_cursor_key       }, // Left
    {0x4D, send_cursor_key       }, // Right
    {0x50, send_cursor_key       }, // Down
    {0x5E, setup                 }, // Ctrl-F1
    {0x5F, directory             }, // Ctrl-F2
    {0x60, receive_file          }, // Ctrl-F3
    {0x61, send_file             }, // Ctrl-F4
    {0x62, print_screen          }, // Ctrl-F5
    {0x63, toggle_auto_print     }, // Ctrl-F6
    {0x64, send_break            }, // Ctrl-F7
    {0x65, quit                  }, // Ctrl-F8
    {0x66, dialing_directory     }, // Ctrl-F9
    {0x67, restart               }, // Ctrl-F10
    {0x78, cursor_position_report}, // Alt-1
    {0x79, terminal_ok_report    }, // Alt-2
    {0x7A, printer_status_report }, // Alt-3
    {0x7B, identification        }, // Alt-4
    {0x7C, nothing               }, // Alt-5
    {0x7F, clear_tab             }, // Alt-8
    {0x80, set_tab               }, // Alt-9
    {0x81, clear_all_tabs        }, // Alt-0
};

constexpr bool rows_in_order_and_in_range() {
    int previous = -1;
    for (const auto& row : command_rows) {
        if (row.scan <= previous || row.scan >= key_table_size) return false;
        previous = row.scan;
    }
    return true;
}
static_assert(rows_in_order_and_in_range(), "one row per scan code, in order, inside the table");

constexpr std::array<LocalCommand, key_table_size> make_table() {
    std::array<LocalCommand, key_table_size> table{};
    table.fill(unassigned);
    for (const auto& row : command_rows)
        table[row.scan] = row.handler;
    return table;
}

} // namespace

constinit const std::array<LocalCommand, key_table_size> local_command_table = make_table();

bool is_unassigned(LocalCommand command) {
    return command == unassigned;
}

void run_local_command(core::Terminal& t, std::uint8_t scan) {
    if (scan >= key_table_size) {
        core::beep(t);
        return;
    }
    local_command_table[scan](t, scan);
}

} // namespace nelmo::keyboard
