// The LocalCommandTable, written as rows of scan code and handler with the key in the comment
// and expanded at compile time into the 133 entries the main loop indexes; every scan code
// without a row beeps.
#include "terminal/local_commands.hpp"

#include "terminal/main_loop.hpp"

#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "dialer/dialing_directory.hpp"
#include "emulation/cursor.hpp"
#include "emulation/parser.hpp"
#include "emulation/printer.hpp"
#include "emulation/reports.hpp"
#include "emulation/tabs.hpp"
#include "platform/scan_codes.hpp"
#include "serial/flow_control.hpp"
#include "setup/setup_screen.hpp"
#include "terminal/startup.hpp"
#include "transfer/transfer_commands.hpp"

namespace nelmo::terminal {

using namespace keyboard;

namespace {

namespace scan = platform::scan;

using core::ignoring_code;
using core::with_code;

// The count Alt-O and Alt-P act with; with_count puts it in the first parameter field.
constexpr std::uint8_t edit_count = 5;
constexpr std::uint8_t enquiry = 0x05;

// Fills the table slots that no row claims. Its address doubles as the mark of a free slot, so a
// row that names this function would count as unassigned in is_unassigned.
void unassigned(core::Terminal& t, std::uint8_t) {
    core::beep(t);
}

// Goes through send_key_byte, so with local echo on the NUL is handed to the display as well as to
// the host.
void send_nul(core::Terminal& t, std::uint8_t) {
    send_key_byte(t, 0x00);
}

// Sends 0x08 whatever backspace_sends_bs says: the swap to DEL is made in ordinary_key, which this
// path does not pass through.
void send_backspace(core::Terminal& t, std::uint8_t) {
    send_key_byte(t, 0x08);
}

void toggle_local_echo(core::Terminal& t, std::uint8_t) {
    // Other code tests this setting against 0, so any value but 0 counts as on and goes to 0; only
    // 0 becomes 1.
    t.settings.local_echo = t.settings.local_echo == 0 ? 1 : 0;
}

void clear_screen(core::Terminal& t, std::uint8_t) {
    // Erase first, then home: the order reset_terminal keeps too.
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
}

// ICH and DCH read their count from the sequence fields, as after ESC [ 5 @.
void with_count(core::Terminal& t, void (*edit)(core::Terminal&, std::uint8_t),
                std::uint8_t final_byte) {
    // The edit handlers read the parameter fields the parser fills from host sequences, so
    // leftovers of the last sequence are cleared first. Slot 0 then holds 5 and the count says
    // that one parameter was given.
    t.emulator.params.fill(0);
    t.emulator.params[0] = edit_count;
    t.emulator.param_count = 1;
    edit(t, final_byte);
}

// '@' is the final byte of ICH, so the handler sees what a host's own sequence would give it.
void insert_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::insert_characters, '@');
}

void delete_five(core::Terminal& t, std::uint8_t) {
    with_count(t, emulation::delete_characters, 'P');
}

void toggle_pass_nul_del(core::Terminal& t, std::uint8_t) {
    t.port.pass_nul_del = t.port.pass_nul_del == 0 ? 1 : 0;
}

// Takes a key silently. It must stay a function apart from unassigned: Alt-5 then makes no beep,
// and is_unassigned answers false for it.
void nothing(core::Terminal&, std::uint8_t) {}

using CommandRow = core::KeyRow<LocalCommand>;

// Commands with a fixed code of their own.
constexpr LocalCommand release_xoff = with_code<serial::on_host_xon, serial::xon>;
// The handler gets 0x05, the ASCII ENQ, in place of the scan code of Alt-B.
constexpr LocalCommand answerback = with_code<emulation::send_answerback, enquiry>;
// 'c' is the final byte of the device attributes request, ESC [ c.
constexpr LocalCommand identification = with_code<emulation::identify, 'c'>;

// Handlers that need only the terminal are wrapped in ignoring_code. The four cursor keys share
// one plain function, which needs the scan code to tell them apart. In ANSI mode with xterm keys
// on, a key that has an xterm string is sent before this table is looked at.
constexpr CommandRow command_rows[] = {
    {scan::ctrl_2,    send_nul                                        },
    {scan::shift_tab, send_backspace                                  },
    {scan::alt_e,     toggle_local_echo                               },
    {scan::alt_r,     ignoring_code<terminal::reset_terminal>         },
    {scan::alt_t,     clear_screen                                    },
    {scan::alt_o,     insert_five                                     },
    {scan::alt_p,     delete_five                                     },
    {scan::alt_s,     ignoring_code<emulation::printer_controller_on> },
    {scan::alt_d,     ignoring_code<emulation::printer_controller_off>},
    {scan::alt_g,     ignoring_code<emulation::print_cursor_line>     },
    {scan::alt_x,     release_xoff                                    },
    {scan::alt_b,     answerback                                      },
    {scan::alt_n,     ignoring_code<emulation::toggle_show_esc_mode>  },
    {scan::alt_m,     toggle_pass_nul_del                             },
    {scan::up,        send_cursor_key                                 },
    {scan::left,      send_cursor_key                                 },
    {scan::right,     send_cursor_key                                 },
    {scan::down,      send_cursor_key                                 },
    {scan::ctrl_f1,   ignoring_code<setup::run_setup>                 },
    {scan::ctrl_f2,   ignoring_code<transfer::directory_command>      },
    {scan::ctrl_f3,   ignoring_code<transfer::receive_file_command>   },
    {scan::ctrl_f4,   ignoring_code<transfer::send_file_command>      },
    {scan::ctrl_f5,   ignoring_code<emulation::print_screen>          },
    {scan::ctrl_f6,   ignoring_code<emulation::toggle_auto_print>     },
    {scan::ctrl_f7,   ignoring_code<serial::send_break>               },
    {scan::ctrl_f8,   ignoring_code<terminal::terminate_emulator>     },
    {scan::ctrl_f9,   ignoring_code<dialer::run_dialing_directory>    },
    {scan::ctrl_f10,  ignoring_code<terminal::restart_terminal>       },
    {scan::alt_1,     ignoring_code<emulation::report_cursor_position>},
    {scan::alt_2,     ignoring_code<emulation::report_terminal_ok>    },
    {scan::alt_3,     ignoring_code<emulation::report_printer_status> },
    {scan::alt_4,     identification                                  },
    {scan::alt_5,     nothing                                         },
    {scan::alt_8,     ignoring_code<emulation::clear_tab_at_cursor>   },
    {scan::alt_9,     ignoring_code<emulation::set_tab_at_cursor>     },
    {scan::alt_0,     ignoring_code<emulation::clear_all_tabs>        },
};

} // namespace

// constinit makes the build fail if the table cannot be made at compile time, so it is complete
// before any code runs.
constinit const std::array<LocalCommand, key_table_size> local_command_table =
    core::build_table<key_table_size>(command_rows, unassigned);

bool is_unassigned(LocalCommand command) {
    return command == unassigned;
}

void run_local_command(core::Terminal& t, std::uint8_t scan) {
    // A scan code is a byte and can reach 255, while the last index is 132. Code 133 and those
    // above it beep here, like a slot without a row, instead of reading past the table.
    if (scan >= key_table_size) {
        core::beep(t);
        return;
    }
    local_command_table[scan](t, scan);
}

} // namespace nelmo::terminal
