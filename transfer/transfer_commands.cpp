// The file commands are not built yet: capture never starts, and the commands refuse with a
// beep, so a host's request for a transfer changes nothing.
#include "transfer/transfer_commands.hpp"

#include "core/main_loop.hpp"
#include "core/terminal.hpp"

namespace nelmo::transfer {

void capture_byte(core::Terminal&, std::uint8_t) {}

void stop_capture(core::Terminal& t) {
    t.transfer.capture_active = 0;
}

void receive_file_command(core::Terminal& t) {
    t.transfer.host_requested_receive = 0;
    core::beep(t);
}

void send_file_command(core::Terminal& t) {
    t.transfer.host_requested_send = 0;
    core::beep(t);
}

void directory_command(core::Terminal& t) {
    core::beep(t);
}

void on_host_sub(core::Terminal& t, std::uint8_t) {
    t.transfer.host_requested_receive = 0;
    if (t.transfer.capture_active == 1) stop_capture(t);
}

} // namespace nelmo::transfer
