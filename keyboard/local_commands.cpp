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
#include "platform/scan_codes.hpp"
#include "serial/flow_control.hpp"
#include "setup/setup_screen.hpp"
#include "transfer/transfer_commands.hpp"

namespace nelmo::keyboard {

namespace {

namespace scan = platform::scan;

// Characters that one press of insert_five or delete_five inserts or deletes.
constexpr std::uint8_t edit_count = 5;

// Fills every slot without a row and doubles as the marker that is_unassigned looks for. Giving a
// key this handler in command_rows would therefore make it count as unassigned.
void unassigned(core::Terminal& t, std::uint8_t) {
    core::beep(t);
}

// NUL goes through core::send_key_byte like the backspace below, not straight to the serial port
// as the bytes of send_cursor_key do.
void send_nul(core::Terminal& t, std::uint8_t) {
    core::send_key_byte(t, 0x00);
}

void send_backspace(core::Terminal& t, std::uint8_t) {
    core::send_key_byte(t, 0x08);
}

// Zero becomes 1 and any other value becomes 0, so the setting is exactly 0 or 1 after the first
// press.
void toggle_local_echo(core::Terminal& t, std::uint8_t) {
    t.settings.local_echo = t.settings.local_echo == 0 ? 1 : 0;
}

void reset(core::Terminal& t, std::uint8_t) {
    core::reset_terminal(t);
}

// The erase runs while the cursor is still where the user left it; only then does the cursor go
// home.
void clear_screen(core::Terminal& t, std::uint8_t) {
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
}

// ICH and DCH read their count from the sequence fields, as after ESC [ 5 @.
void with_count(core::Terminal& t, void (*edit)(core::Terminal&, std::uint8_t),
                std::uint8_t final_byte) {
    // Values left by an earlier sequence are cleared first, so the edit sees 5 in the first field,
    // zeros after it and a count of 1. The fields are not restored afterwards.
    t.emulator.params.fill(0);
    t.emulator.params[0] = edit_count;
    t.emulator.param_count = 1;
    // The final byte is the one that would end the sequence from the host, so the edit function
    // gets the same arguments from a key as from the line.
    edit(t, final_byte);
}

void insert_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::insert_characters, '@');
}

void delete_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::delete_characters, 'P');
}

// Wrappers like this one exist for the signature: the table holds LocalCommand pointers that take
// a scan code, while the function called needs only the terminal.
void printer_controller_on(core::Terminal& t, std::uint8_t) {
    emulation::printer_controller_on(t);
}

void printer_controller_off(core::Terminal& t, std::uint8_t) {
    emulation::printer_controller_off(t);
}

void print_cursor_line(core::Terminal& t, std::uint8_t) {
    emulation::print_cursor_line(t);
}

// Takes the path of an XON received from the host, so the key releases held output the way the
// host itself would.
void release_xoff(core::Terminal& t, std::uint8_t) {
    serial::on_host_xon(t, serial::xon);
}

// 0x05 is ENQ, the control character with which a host asks for the answerback.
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

// 'c' is the final byte of the ANSI device attributes request, ESC [ c, which the key imitates.
void identification(core::Terminal& t, std::uint8_t) {
    emulation::identify(t, 'c');
}

// Keeps its key silent. It is a different function from unassigned, so is_unassigned returns false
// for it and no beep sounds.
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

// One key and its handler; make_table uses the scan code as the array index.
struct CommandRow {
    std::uint8_t scan;
    LocalCommand handler;
};

// A key marked local in any of the key string tables needs a row here, or it beeps. The four
// cursor keys share one handler, which tells them apart by the scan code it is passed. New rows go
// in at their place in ascending scan code order, not at the end.
constexpr CommandRow command_rows[] = {
    {scan::ctrl_2,    send_nul              },
    {scan::shift_tab, send_backspace        },
    {scan::alt_e,     toggle_local_echo     },
    {scan::alt_r,     reset                 },
    {scan::alt_t,     clear_screen          },
    {scan::alt_o,     insert_five           },
    {scan::alt_p,     delete_five           },
    {scan::alt_s,     printer_controller_on },
    {scan::alt_d,     printer_controller_off},
    {scan::alt_g,     print_cursor_line     },
    {scan::alt_x,     release_xoff          },
    {scan::alt_b,     answerback            },
    {scan::alt_n,     toggle_show_esc       },
    {scan::alt_m,     toggle_pass_nul_del   },
    {scan::up,        send_cursor_key       },
    {scan::left,      send_cursor_key       },
    {scan::right,     send_cursor_key       },
    {scan::down,      send_cursor_key       },
    {scan::ctrl_f1,   setup                 },
    {scan::ctrl_f2,   directory             },
    {scan::ctrl_f3,   receive_file          },
    {scan::ctrl_f4,   send_file             },
    {scan::ctrl_f5,   print_screen          },
    {scan::ctrl_f6,   toggle_auto_print     },
    {scan::ctrl_f7,   send_break            },
    {scan::ctrl_f8,   quit                  },
    {scan::ctrl_f9,   dialing_directory     },
    {scan::ctrl_f10,  restart               },
    {scan::alt_1,     cursor_position_report},
    {scan::alt_2,     terminal_ok_report    },
    {scan::alt_3,     printer_status_report },
    {scan::alt_4,     identification        },
    {scan::alt_5,     nothing               },
    {scan::alt_8,     clear_tab             },
    {scan::alt_9,     set_tab               },
    {scan::alt_0,     clear_all_tabs        },
};

// Requiring strictly rising scan codes also rules out duplicates: a second row for code 30 fails
// because 30 <= 30. The upper bound keeps make_table from writing outside its array.
constexpr bool rows_in_order_and_in_range() {
    // Starts below zero so that a first row with scan code 0 would pass, which is why it is an int
    // and not a byte.
    int previous = -1;
    for (const auto& row : command_rows) {
        if (row.scan <= previous || row.scan >= key_table_size) return false;
        previous = row.scan;
    }
    return true;
}
static_assert(rows_in_order_and_in_range(), "one row per scan code, in order, inside the table");

// The fill comes before the rows, which then overwrite their own slots. In the other order every
// command would be lost. No slot stays null, so run_local_command can call an entry without
// testing it.
constexpr std::array<LocalCommand, key_table_size> make_table() {
    std::array<LocalCommand, key_table_size> table{};
    table.fill(unassigned);
    for (const auto& row : command_rows)
        table[row.scan] = row.handler;
    return table;
}

} // namespace

// constinit makes the build fail if the table cannot be computed at compile time, so it is ready
// before any startup code runs.
constinit const std::array<LocalCommand, key_table_size> local_command_table = make_table();

// The marker function is local to this file, so other code cannot compare against it directly and
// has to ask here.
bool is_unassigned(LocalCommand command) {
    return command == unassigned;
}

// A scan code can reach 255 but the table ends at key_table_size, so larger codes beep here just
// as unassigned ones do through the table.
void run_local_command(core::Terminal& t, std::uint8_t scan) {
    if (scan >= key_table_size) {
        core::beep(t);
        return;
    }
    local_command_table[scan](t, scan);
}

} // namespace nelmo::keyboard
