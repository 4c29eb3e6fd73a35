// XMODEM receive with 128-byte blocks, checksum or CRC-16, into the receive file the dialog
// has created.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// `mode_letter` c or C asks for CRC.
void xmodem_receive(core::Terminal& t, std::uint8_t mode_letter);

} // namespace nelmo::transfer
