// The serial port, the 256-cell receive ring filled by `serial_interrupt`, and the
// operations that move bytes to and from the host.
#pragma once

#include "core/serial_state.hpp"
#include "platform/platform.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::serial {

// Chooses port, UART address and IRQ from the BIOS table for `port_index`.
void select_serial_port(core::Terminal& t, Byte port_index);
void init_serial_port(core::Terminal& t);
void shut_down_serial_port(core::Terminal& t);

// One interrupt, served as the 8250 reports its cause.
void serial_interrupt(core::Terminal& t, const platform::SerialEvent& event);
// Runs `serial_interrupt` for what the line holds, while the ring has room for it.
void deliver_serial_interrupts(core::Terminal& t);
// The main loop's delivery: only once the ring holds fewer than `refill_mark` bytes. Waits
// deliver in full, so that the ring reaches the XOFF threshold while the loop is held.
void top_up_ring(core::Terminal& t);

// The readers take bytes with ring_take, ring_front and ring_skip (serial/receive_ring.hpp).
void ring_reset(core::Terminal& t);

void transmit_byte(core::Terminal& t, Byte byte);
void send_to_host(core::Terminal& t, Byte byte);

} // namespace nelmo::serial
