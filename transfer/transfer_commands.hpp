// The file commands: capture, upload, XMODEM and the directory command, and the hooks the
// terminal calls for them.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

void capture_byte(core::Terminal& t, std::uint8_t byte);
void stop_capture(core::Terminal& t);
void receive_file_command(core::Terminal& t);
void send_file_command(core::Terminal& t);
void directory_command(core::Terminal& t);

// GroundTable handler of SUB.
void on_host_sub(core::Terminal& t, std::uint8_t code);

} // namespace nelmo::transfer
