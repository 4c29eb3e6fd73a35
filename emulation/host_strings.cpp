// A string ends at BEL, at ST (ESC \) or at CAN or SUB; an ESC followed by anything else ends
// it too and starts the sequence it begins. A host that goes quiet in the middle of a string
// ends it as it ends a sequence: with a beep once the sequence time-out has passed.
#include "emulation/host_strings.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/parser.hpp"
#include "platform/control_codes.hpp"
#include "serial/receive.hpp"

namespace nelmo::emulation {

namespace {

using control::bell;
constexpr std::uint8_t cancel = 0x18;
constexpr std::uint8_t substitute = 0x1A;
using control::escape;
constexpr std::uint8_t string_terminator = '\\';

bool starts_string(std::uint8_t final_byte) {
    return final_byte == 'P' || final_byte == ']' || final_byte == '^' || final_byte == '_';
}

enum class StringEnd : std::uint8_t { ended, by_escape };

// The bytes of one string, taken raw (bit 7 kept, so a UTF-8 title never ends it) up to its
// end.
StringEnd skip_string(core::Terminal& t) {
    for (;;) {
        const auto byte = serial::receive_byte(t, core::sequence_timeout);
        if (!byte) {
            core::beep(t);
            return StringEnd::ended;
        }
        switch (*byte) {
        case bell:
        case cancel:
        case substitute: return StringEnd::ended;
        case escape: return StringEnd::by_escape;
        default: break;
        }
    }
}

} // namespace

void host_string(core::Terminal& t, std::uint8_t code) {
    // Only ESC and the final itself: ESC ( ] and the like are no strings.
    if (!t.host.utf8 || t.emulator.intermediates[0] != code) return;
    for (;;) {
        if (skip_string(t) == StringEnd::ended) return;
        const std::uint8_t next = read_sequence_byte(t);
        if (next == string_terminator) return;
        if (!starts_string(next)) {
            parse_escape_from(t, next);
            return;
        }
    }
}

} // namespace nelmo::emulation
