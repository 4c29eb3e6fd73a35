// The escape-sequence reader: after ESC it reads the rest of the sequence from the ring itself
// and runs the handler of its final byte.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

struct ParameterRead {
    std::uint8_t value = 0;
    std::uint8_t terminator = 0;
};

void parse_escape(core::Terminal& t, std::uint8_t code);
// An ESC at the front of the ring with the rest of its sequence there in one piece: parsed,
// taken and run where it lies, as the main loop's ESC and parse_escape would. False, taking
// nothing, when the sequence is not all there, a capture runs or sequences are shown as text.
bool escape_at_front(core::Terminal& t);
// The rest of an ESC sequence whose first byte after the ESC is `byte`, already read.
void parse_escape_from(core::Terminal& t, std::uint8_t byte);
std::uint8_t read_sequence_byte(core::Terminal& t);
ParameterRead read_parameter(core::Terminal& t);
// Alt-N: the "<ESC>" display mode on or off.
void toggle_show_esc_mode(core::Terminal& t);

} // namespace nelmo::emulation
