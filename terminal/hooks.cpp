// Every place where a layer below reaches up, and why it must:
// - the waits (core) keep the serial interrupt served while a local loop waits, and end the
//   program when a signal, the quit key or Ctrl-C asks for it: the line and the exit path sit
//   above the context they wait in;
// - the critical-error prompt (core) is called by the file services and shows its text
//   through the terminal's output path, which is the emulator's;
// - ESC c (emulation) restarts the whole terminal, and ESC [ ? 21 h and ESC [ ? 22 h
//   (emulation) start a transfer the host asks for: both run the file commands or start-up
//   from inside a received sequence;
// - SUB (emulation's GroundTable) ends a capture the host asked for;
// - the timed receive and the printable runs (serial) hand what they take to a running
//   capture, the one capture tap;
// - the host's XOFF and XON (serial) are shown on the status row as they arrive.
#include "terminal/hooks.hpp"

#include "core/terminal.hpp"
#include "screen/status_line.hpp"
#include "serial/serial_port.hpp"
#include "terminal/critical_error.hpp"
#include "terminal/startup.hpp"
#include "transfer/capture.hpp"
#include "transfer/transfer_commands.hpp"

namespace nelmo::terminal {

void connect_hooks(core::Terminal& t) {
    auto& h = t.hooks;
    h.deliver_serial_interrupts = serial::deliver_serial_interrupts;
    h.terminate_emulator = terminate_emulator;
    h.restart_terminal = restart_terminal;
    h.receive_file_command = transfer::receive_file_command;
    h.send_file_command = transfer::send_file_command;
    h.on_host_sub = transfer::on_host_sub;
    h.capture_byte = transfer::capture_byte;
    h.capture_run = transfer::capture_run;
    h.show_host_xoff = screen::show_host_xoff;
    h.critical_error_handler = critical_error_handler;
}

} // namespace nelmo::terminal
