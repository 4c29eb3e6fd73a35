// Taking received bytes from the ring: the one place where a running capture sees them, and the
// timed wait for the next byte that the sequence reader, XMODEM and the text upload share.
#pragma once

#include "platform/platform.hpp"
#include "serial/receive_ring.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace nelmo::serial {

// Hands a byte taken from the ring to the running capture.
void capture_taken(core::Terminal& t, std::uint8_t byte);

// The oldest byte of the ring, given to capture first while it runs; nothing when empty.
inline std::optional<std::uint8_t> take_received(core::Terminal& t) {
    const auto byte = ring_take(t);
    if (byte && t.transfer.capture_active == 1) capture_taken(t, *byte);
    return byte;
}

// The most a reader may take from the ring in one run of bytes: a running capture takes a run
// only while its record does not fill.
std::size_t run_room(const core::Terminal& t);
// Takes the run of bytes a reader used from the front of the ring, giving them to capture first
// while it runs.
void skip_received(core::Terminal& t, std::span<const std::uint8_t> taken);

// The next byte of the ring within `within` on the platform clock, as `take_received` gives
// it; the serial interrupt is served and the platform's wait used meanwhile.
std::optional<std::uint8_t> receive_byte(core::Terminal& t, platform::Duration within);

} // namespace nelmo::serial
