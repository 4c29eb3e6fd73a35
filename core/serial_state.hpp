// The state of the serial line: the port, the 256-cell receive ring and the host's XOFF, with
// the ring's thresholds.
#pragma once

#include "platform/control_codes.hpp"

#include <array>
#include <cstdint>

namespace nelmo::serial {

using Byte = std::uint8_t;

using control::xoff;
using control::xon;
inline constexpr Byte error_marker = 0xB1;
inline constexpr int xoff_threshold = 230;
inline constexpr int xon_threshold = 26;
inline constexpr int ring_capacity = 255;
// The main loop (ring check and keyboard step) takes bytes from the line only when the ring
// holds fewer than this: above the XON threshold, so a flowing line never lets the count fall
// to an XON, and below the XOFF threshold.
inline constexpr int refill_mark = 128;
static_assert(xon_threshold < refill_mark && refill_mark < xoff_threshold);

struct SerialPort {
    Byte port_index = 0;
    std::uint16_t uart_base = 0x3F8;
    // What the PC's interrupt controller would be given for the port's IRQ. The platform delivers
    // the serial interrupt itself, so nothing reads them; start-up chooses them with the port.
    Byte irq_number = 4;
    Byte irq_unmask_value = 0xEF;
    Byte irq_mask_bit = 0x10;
    Byte tx_ready = 1;
    Byte last_line_status = 0;
    Byte pass_nul_del = 0;  // Alt-M: NUL and DEL are stored instead of dropped
    bool installed = false; // the interrupt is delivered between install and shutdown
    // The host took nothing for the transmitter time-out and no transmitter-empty interrupt
    // has come since: the keyboard is read on regardless, so the quit key is seen.
    bool transmitter_stuck = false;
    // The last delivery found the line with nothing more while the ring had room: the readers
    // work off what the ring holds before they ask the line again.
    bool line_drained = false;
};

struct ReceiveRing {
    std::array<Byte, 256> ring_bytes{};
    std::uint16_t ring_write_index = 0;
    std::uint16_t ring_read_index = 0;
    Byte ring_count = 0;
    Byte xoff_sent = 0;
};

struct FlowControl {
    Byte xoff_received = 0;
};

} // namespace nelmo::serial
