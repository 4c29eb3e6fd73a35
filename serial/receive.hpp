// Taking received bytes from the ring: the one place where a running capture sees them, and the
// timed wait for the next byte that the sequence reader, XMODEM and the text upload share.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <optional>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::serial {

// The oldest byte of the ring, given to capture first while it runs; nothing when empty.
std::optional<std::uint8_t> take_received(core::Terminal& t);

// The next byte of the ring within `within` on the platform clock, as `take_received` gives
// it; the serial interrupt is served and the platform's wait used meanwhile.
std::optional<std::uint8_t> receive_byte(core::Terminal& t, platform::Duration within);

} // namespace nelmo::serial
