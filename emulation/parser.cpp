#include "emulation/parser.hpp"

#include "core/terminal.hpp"

namespace nelmo::emulation {

void parse_escape(core::Terminal&, std::uint8_t) {}

std::uint8_t read_sequence_byte(core::Terminal&) {
    return 'a';
}

ParameterRead read_parameter(core::Terminal&) {
    return {};
}

void toggle_show_esc_mode(core::Terminal&) {}

} // namespace nelmo::emulation
