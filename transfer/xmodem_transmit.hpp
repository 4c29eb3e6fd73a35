// XMODEM transmit with 128-byte blocks of the send file the dialog has opened; the receiver
// chooses checksum or CRC-16.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

void xmodem_transmit(core::Terminal& t);

} // namespace nelmo::transfer
