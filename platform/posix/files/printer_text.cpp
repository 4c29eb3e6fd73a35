/*
 * Passes LF and tab through, gives an empty view for five controls, and leaves every other byte to
 * the CP437 table.
 */
#include "platform/posix/files/printer_text.hpp"

#include "platform/cp437.hpp"

namespace nelmo::platform::posix {

std::string_view printer_text(std::uint8_t byte) {
    switch (byte) {
    case 0x0A: return "\n";
    case 0x09: return "\t";
    case 0x00: // NUL
    case 0x07: // BEL
    case 0x08: // BS
    case 0x0C: // FF
    case 0x0D: // CR
        return {};
    default: return cp437_utf8(byte);
    }
}

} // namespace nelmo::platform::posix
