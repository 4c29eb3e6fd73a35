/*
 * Defines both XMODEM entry points with empty bodies that return immediately.
 */
#include "transfer/xmodem.hpp"

namespace nelmo::transfer {

void xmodem_receive(core::Terminal&, std::uint8_t) {}

void xmodem_transmit(core::Terminal&) {}

} // namespace nelmo::transfer
