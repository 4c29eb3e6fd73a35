#include "platform/posix/lines/rfc2217.hpp"

namespace nelmo::platform::posix::rfc2217 {

namespace {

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

std::vector<std::uint8_t> big_endian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

} // namespace

std::vector<PortCommand> port_settings(const LineSettings& settings, long speed) {
    return {
        {Command::set_baudrate,        big_endian(static_cast<std::uint32_t>(speed))  },
        {Command::set_datasize,        {static_cast<std::uint8_t>(settings.data_bits)}},
        {Command::set_parity,          {parity_value(settings.parity)}                },
        {Command::set_stopsize,        {static_cast<std::uint8_t>(settings.stop_bits)}},
        {Command::set_control,         {control_no_flow_control}                      },
        {Command::set_control,         {control_dtr_on}                               },
        {Command::set_control,         {control_rts_on}                               },
        {Command::set_linestate_mask,  {linestate_errors}                             },
        {Command::set_modemstate_mask, {0xFF}                                         },
    };
}

} // namespace nelmo::platform::posix::rfc2217
