// What a line hands on besides the terminal: every byte received from it, after its own layer
// has decoded them (telnet's escapes, a device's error marks), and every byte sent to it, so
// a record of the session sees the line whatever the terminal is doing with the bytes.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <span>

namespace nelmo::platform::posix {

class LineTap {
  public:
    virtual ~LineTap() = default;
    // Bytes read from the line at `now`, in order, each once.
    virtual void received(std::span<const std::uint8_t> bytes, TimePoint now) = 0;
    // A byte the terminal sends, before the line's layer encodes it.
    virtual void sent(std::uint8_t byte, TimePoint now) = 0;
};

} // namespace nelmo::platform::posix
