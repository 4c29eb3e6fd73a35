#include "serial/receive.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"

#include <limits>

namespace nelmo::serial {

void capture_taken(core::Terminal& t, std::uint8_t byte) {
    t.hooks.capture_byte(t, byte);
}

std::size_t run_room(const core::Terminal& t) {
    // None once a run met a full disk, so that the next byte, taken alone, ends the capture
    // with its message; else no limit.
    return t.transfer.full_disk_seen == 1 ? 0 : std::numeric_limits<std::size_t>::max();
}

void skip_received(core::Terminal& t, std::span<const std::uint8_t> taken) {
    if (t.transfer.capture_active == 1) t.hooks.capture_run(t, taken);
    ring_skip(t, taken.size());
}

std::optional<std::uint8_t> receive_byte(core::Terminal& t, platform::Duration within) {
    if (const auto byte = take_received(t)) return byte;
    auto& clock = t.platform.clock();
    const auto deadline = clock.now() + within;
    for (;;) {
        core::take_exit_if_requested(t);
        t.platform.wait_until(deadline);
        // The ring is tried before the clock, so a byte arriving right at the deadline is still
        // returned.
        if (const auto byte = take_received(t)) return byte;
        if (clock.now() >= deadline) return std::nullopt;
    }
}

} // namespace nelmo::serial
