// XON/XOFF in both directions, the break, and the answer to a received EOT.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::serial {

// After a byte was stored: stops the host when the ring reaches the XOFF threshold.
void xoff_check(core::Terminal& t);
// After a reader took a byte while an XOFF is outstanding.
void xon_check(core::Terminal& t);

void on_host_xoff(core::Terminal& t, std::uint8_t code);
void on_host_xon(core::Terminal& t, std::uint8_t code);
void on_host_eot(core::Terminal& t, std::uint8_t code);
void send_break(core::Terminal& t);

} // namespace nelmo::serial
