// XMODEM with 128-byte blocks, checksum or CRC-16, in both directions. The file dialog hands
// over to these once the transfer file is open.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// Receives into the receive file the dialog has created; `mode_letter` c or C asks for CRC.
void xmodem_receive(core::Terminal& t, std::uint8_t mode_letter);
// Sends the send file the dialog has opened; the receiver chooses the mode.
void xmodem_transmit(core::Terminal& t);

} // namespace nelmo::transfer
