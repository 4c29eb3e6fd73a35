#include "serial/receive.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"
#include "transfer/capture.hpp"
#include "transfer/transfer_commands.hpp"

namespace nelmo::serial {

void capture_taken(core::Terminal& t, std::uint8_t byte) {
    transfer::capture_byte(t, byte);
}

std::size_t run_room(const core::Terminal& t) {
    return transfer::capture_room(t);
}

void skip_received(core::Terminal& t, std::span<const std::uint8_t> taken) {
    if (t.transfer.capture_active == 1) transfer::capture_run(t, taken);
    ring_skip(t, taken.size());
}

std::optional<std::uint8_t> receive_byte(core::Terminal& t, platform::Duration within) {
    if (const auto byte = take_received(t)) return byte;
    auto& clock = t.platform.clock();
    const auto deadline = clock.now() + within;
    for (;;) {
        core::take_exit_if_requested(t);
        t.platform.wait_until(deadline);
        if (const auto byte = take_received(t)) return byte;
        if (clock.now() >= deadline) return std::nullopt;
    }
}

} // namespace nelmo::serial
