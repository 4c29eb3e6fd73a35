// The COM-PORT-OPTION of RFC 2217: its option number, commands, and the values that program
// a far serial port from the terminal's line parameters.
#pragma once

#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/modem_control.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace nelmo::platform::posix::rfc2217 {

inline constexpr unsigned char com_port_option = 44;

enum class Command : std::uint8_t {
    signature = 0,
    set_baudrate = 1,
    set_datasize = 2,
    set_parity = 3,
    set_stopsize = 4,
    set_control = 5,
    notify_linestate = 6,
    notify_modemstate = 7,
    flowcontrol_suspend = 8,
    flowcontrol_resume = 9,
    set_linestate_mask = 10,
    set_modemstate_mask = 11,
    purge_data = 12,
};
// A server's commands are the client's plus 100.
inline constexpr std::uint8_t server_offset = 100;

// SET-CONTROL values.
inline constexpr std::uint8_t control_no_flow_control = 1;
inline constexpr std::uint8_t control_hardware_flow_control = 3;
inline constexpr std::uint8_t control_break_on = 5;
inline constexpr std::uint8_t control_break_off = 6;
inline constexpr std::uint8_t control_dtr_on = 8;
inline constexpr std::uint8_t control_dtr_off = 9;
inline constexpr std::uint8_t control_rts_on = 11;
inline constexpr std::uint8_t control_rts_off = 12;

// Line-state bits the terminal asks for: break, framing, parity, overrun (the 8250's layout).
inline constexpr std::uint8_t linestate_errors = 0x1E;

struct PortCommand {
    Command command;
    std::vector<std::uint8_t> value;
    friend bool operator==(const PortCommand&, const PortCommand&) = default;
};

// Everything that programs the far port: speed (`speed` bit/s), data size, parity, stop
// bits, flow control, DTR and RTS (`lines`), and the notifications the terminal wants.
std::vector<PortCommand> port_settings(const LineSettings& settings, long speed, FlowControl flow,
                                       const OutputLines& lines);
// The SET-CONTROL commands that put DTR and RTS as `lines` says, DTR first.
std::vector<PortCommand> output_line_commands(const OutputLines& lines);

} // namespace nelmo::platform::posix::rfc2217
