// The file commands and the hooks the terminal calls for them: capture of received bytes,
// the receive-file, transmit-file and directory commands, SUB from the host, and the exit.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// Every byte taken from the ring while capture runs.
void capture_byte(core::Terminal& t, std::uint8_t byte);
// Writes what the capture holds with the SUB that ends it, and closes the receive file.
void stop_capture(core::Terminal& t);
// Ctrl-F3 and CSI ? 21 h: stops a running capture, or names a file to receive.
void receive_file_command(core::Terminal& t);
// Ctrl-F4 and CSI ? 22 h: names a file to send.
void send_file_command(core::Terminal& t);
// Ctrl-F2.
void directory_command(core::Terminal& t);
// The exit path: a transfer file still open (a transfer the program ends in) is closed.
void close_transfer_files(core::Terminal& t);

// GroundTable handler of SUB.
void on_host_sub(core::Terminal& t, std::uint8_t code);

} // namespace nelmo::transfer
