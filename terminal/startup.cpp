// Start-up and restart run from the outermost loop here: a restart unwinds to it from any
// depth, and so does the end of the program once the exit path has put everything back.
#include "terminal/startup.hpp"

#include "terminal/main_loop.hpp"

#include "core/control_flow.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "dialer/dialing_directory.hpp"
#include "emulation/cursor.hpp"
#include "screen/text_screen.hpp"
#include "serial/serial_port.hpp"
#include "setup/user_memory.hpp"
#include "transfer/transfer_commands.hpp"

#include <string>

namespace nelmo::terminal {

using namespace core;

namespace {

constexpr std::string_view notice_title =
    "\n\r"
    "                 NELMO  -  VT102 and VT52 Terminal Emulator  V7.0\n\r"
    "\n\r"
    "     A VT102 video terminal, with its VT52 mode, on a serial line.\n\r";
constexpr std::string_view notice_head =
    "\n\r"
    "          Ctrl-F1   SET UP                Ctrl-F9   Dialing Directory\n\r"
    "          Ctrl-F2   Directory and Drive   Ctrl-F3   Receive a File\n\r"
    "          Ctrl-F4   Send a File           Ctrl-F5   Print Screen\n\r"
    "          Ctrl-F7   Send Break            Ctrl-F8   Quit\n\r"
    "          Ctrl-F10  Restart               Alt-R     Reset\n\r"
    "\n\r"
    "     Settings are kept in PARAMS.DAT, dialing commands in DIALER.DAT,\n\r";
constexpr std::string_view notice_tail = "\n\r"
                                         "Press any key to continue....$";

// The notice's line on the kind of host the terminal is set for.
std::string_view host_line(const HostPreset& host) {
    if (host == todays_host) {
        return "     For a host of today: UTF-8, colours, xterm keys (--host vt102: not).\n\r";
    }
    if (host == HostPreset{}) {
        return "     For a VT102 host on a 7-bit line (--host linux: UTF-8, colours).\n\r";
    }
    return "     For a VT102 host, with a part of --host linux (see --help).\n\r";
}

// The notice names the kind of host, and the directory the settings files are kept in; a long
// path keeps its end, which tells it apart, within the row.
std::string notice_text(Terminal& t) {
    constexpr std::string_view lead = "     both in ";
    constexpr std::size_t room = 80 - lead.size() - 1;
    std::string place = t.platform.files().settings_place();
    if (place.size() > room) place = "..." + place.substr(place.size() - (room - 3));
    return std::string(notice_title) + std::string(host_line(t.host)) + std::string(notice_head) +
           std::string(lead) + place + ".\n\r" + std::string(notice_tail);
}

// Ends the program before it runs. Once the handlers are in (a restart), the full exit path
// runs; before, only the cursor shape and write-verify were changed.
[[noreturn]] void end_before_running(Terminal& t) {
    if (t.startup.handlers_installed) terminate_emulator(t);
    t.video.set_cursor_shape(t.startup.saved_cursor_shape);
    if (t.startup.os_major_version != 0) {
        t.platform.machine().set_write_verify(t.startup.saved_verify_state != 0);
    }
    throw ProgramEnd{};
}

// A refused start: the program ends and says so in its exit status.
[[noreturn]] void refusal_exit(Terminal& t) {
    t.startup.refused = true;
    end_before_running(t);
}

// The key that ends the notice; Ctrl-C there ends the program, as it would at any DOS input.
// A machine started to go on at once does not wait.
void wait_notice_key(Terminal& t) {
    if (!t.platform.machine().notice_waits()) return;
    const auto key = wait_key(t);
    if (key.code == ctrl_c) end_before_running(t);
}

void show_old_version(Terminal& t) {
    const std::string text = "\n\r" + std::string(setup::old_version_text) + "\n\r" +
                             std::string(setup::delete_and_restart_text) + "\n\r";
    screen::print_string(t, text);
    t.platform.exit_message(std::string(setup::old_version_text) + "\n" +
                            std::string(setup::delete_and_restart_text) + "\n");
}

// A port the BIOS table lists with address 0 has no line behind it.
bool select_port(Terminal& t) {
    const auto index = static_cast<std::uint8_t>(t.settings.com_port & 1);
    auto& machine = t.platform.machine();
    if (machine.com_port_address(index) == 0) {
        const std::string name = "COM" + std::to_string(index + 1);
        show_exit_text(t, name + " Has No Serial Line - Start NELMO With " +
                              machine.com_port_option(index) + " To Give It One");
        return false;
    }
    serial::select_serial_port(t, index);
    return true;
}

// A restart is a reset to the initial state: scrolling region, cursor limits, character sets,
// printer modes, keyboard lock, cursor key mode and the save area start again as at program
// start, so a host's ESC c gets the terminal it expects. The "<ESC>" display mode and what the
// equipment list said are kept.
void reset_emulator_state(Terminal& t) {
    const emulation::EmulatorState before = t.emulator;
    auto& e = t.emulator;
    e = emulation::EmulatorState{};
    e.show_esc_mode = before.show_esc_mode;
    e.saved_wraparound = before.saved_wraparound;
    e.printer_count = before.printer_count;
    e.display_adapter = before.display_adapter;
}

[[noreturn]] void run_restart_sequence(Terminal& t) {
    reset_emulator_state(t);
    screen::clear_status_row(t);
    emulation::erase_cursor_region(t);
    emulation::home_cursor(t);
    screen::print_string(t, notice_text(t));
    wait_notice_key(t);

    const std::uint8_t adapter = read_equipment(t);
    if (adapter == platform::forty_column_colour) {
        show_exit_text(t, "Emulator Requires an 80 Column Display");
        refusal_exit(t);
    }
    if (setup::load_user_memory(t, adapter) == setup::LoadResult::failed) refusal_exit(t);
    if (t.settings.version != record_version) {
        show_old_version(t);
        refusal_exit(t);
    }
    if (!select_port(t)) refusal_exit(t);
    if (dialer::load_dialing_directory(t, adapter) == setup::LoadResult::failed) {
        refusal_exit(t);
    }
    reset_terminal(t);
    main_loop(t);
}

} // namespace

Ending start_up(Terminal& t) {
    try {
        note_dos_states(t);
        for (;;) {
            try {
                run_restart_sequence(t);
            } catch (const RestartRequest&) {
            }
        }
    } catch (const ProgramEnd&) {
    }
    return t.startup.refused ? Ending::refused : Ending::terminated;
}

void restart_terminal(Terminal&) {
    throw RestartRequest{};
}

void show_exit_text(Terminal& t, std::string_view text) {
    const std::string line(text);
    screen::print_string(t, "\n\r" + line + "\n\r");
    t.platform.exit_message(line + "\n");
}

// A second entry while the exit runs (an abort or Ctrl-C at a disk prompt while the capture
// file is closed) unwinds back to the exit already under way, which then finishes.
void terminate_emulator(Terminal& t) {
    auto& s = t.startup;
    if (s.exiting) throw ProgramEnd{};
    s.exiting = true;
    serial::shut_down_serial_port(t);
    screen::show_terminal_page(t);
    try {
        if (t.transfer.capture_active == 1) transfer::stop_capture(t);
        transfer::close_transfer_files(t);
    } catch (const ProgramEnd&) {
    }
    t.settings.screen_light = 0;
    emulation::erase_cursor_region(t);
    screen::clear_status_row(t);
    emulation::home_cursor(t);
    t.video.set_cursor_shape(s.saved_cursor_shape);
    show_exit_text(t, "NELMO Terminated...");
    if (s.os_major_version != 0) {
        auto& machine = t.platform.machine();
        machine.set_break_checking(s.saved_break_state != 0);
        machine.set_write_verify(s.saved_verify_state != 0);
    }
    throw ProgramEnd{};
}

} // namespace nelmo::terminal
