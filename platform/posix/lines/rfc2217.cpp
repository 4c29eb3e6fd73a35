/*
 * Turns line settings into ordered lists of commands as plain values; nothing is sent from here.
 * The full list embeds the shorter one for DTR and RTS, which is also used alone when only those
 * lines change. Both keep a fixed order that the sender follows.
 */
#include "platform/posix/lines/rfc2217.hpp"

namespace nelmo::platform::posix::rfc2217 {

namespace {

// Parity::none leaves the switch and yields 1, as would a value outside the enumeration.
std::uint8_t parity_value(Parity parity) {
    switch (parity) {
    case Parity::odd: return 2;
    case Parity::even: return 3;
    case Parity::mark: return 4;
    case Parity::space: return 5;
    case Parity::none: break;
    }
    return 1;
}

// The shifts give the most significant byte first whatever the host's byte order: 9600 is 0x2580
// and becomes 00 00 25 80.
std::vector<std::uint8_t> big_endian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

} // namespace

std::vector<PortCommand> output_line_commands(const OutputLines& lines) {
    return {
        {Command::set_control, {lines.dtr ? control_dtr_on : control_dtr_off}},
        {Command::set_control, {lines.rts ? control_rts_on : control_rts_off}},
    };
}

std::vector<PortCommand> port_settings(const LineSettings& settings, long speed, FlowControl flow,
                                       const OutputLines& lines) {
    const std::uint8_t flow_value =
        flow == FlowControl::rts_cts ? control_hardware_flow_control : control_no_flow_control;
    std::vector<PortCommand> commands{
        {Command::set_baudrate, big_endian(static_cast<std::uint32_t>(speed))  },
        {Command::set_datasize, {static_cast<std::uint8_t>(settings.data_bits)}},
        {Command::set_parity,   {parity_value(settings.parity)}                },
        {Command::set_stopsize, {static_cast<std::uint8_t>(settings.stop_bits)}},
        {Command::set_control,  {flow_value}                                   },
    };
    for (auto& command : output_line_commands(lines))
        commands.push_back(std::move(command));
    commands.push_back({Command::set_linestate_mask, {linestate_errors}});
    // All eight bits are asked for, though Rfc2217Line::modem_lines keeps only the upper four.
    commands.push_back({Command::set_modemstate_mask, {0xFF}});
    return commands;
}

} // namespace nelmo::platform::posix::rfc2217
