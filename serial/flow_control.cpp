#include "serial/flow_control.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>

namespace nelmo::serial {

namespace {

using namespace std::chrono_literals;

// The XOFF goes straight to the transmitter, bypassing `send_to_host` and its filter. The wait
// gives up after the transmitter time-out, so a transmitter that never empties cannot hang the
// program, and the quit key and signals end it meanwhile.
void wait_transmitter_empty(core::Terminal& t) {
    auto& line = t.line();
    auto& clock = t.platform.clock();
    const auto deadline = clock.now() + core::transmitter_wait;
    while (!line.transmitter_empty() && clock.now() < deadline) {
        core::device_wait(t, std::min(deadline, clock.now() + 1ms));
    }
}

} // namespace

void xoff_check(core::Terminal& t) {
    auto& ring = t.ring;
    if (ring.xoff_sent != 0 || ring.ring_count != xoff_threshold || t.settings.auto_xon_xoff == 0)
        return;
    ring.xoff_sent = 1;
    wait_transmitter_empty(t);
    t.port.tx_ready = 0;
    t.line().transmit(xoff);
    wait_transmitter_empty(t);
    t.port.tx_ready = 1;
}

void xon_check(core::Terminal& t) {
    // The test is for equality, so a reader must pass through exactly 26. ring_skip shortens its
    // step for this reason: going from 30 straight to 20 would send no XON.
    if (t.ring.ring_count != xon_threshold) return;
    t.ring.xoff_sent = 0;
    send_to_host(t, xon);
}

void on_host_xoff(core::Terminal& t, std::uint8_t) {
    if (t.settings.auto_xon_xoff == 0) return;
    t.flow.xoff_received = 1;
    t.hooks.show_host_xoff(t, true);
}

void on_host_xon(core::Terminal& t, std::uint8_t) {
    if (t.settings.auto_xon_xoff == 0) return;
    t.flow.xoff_received = 0;
    t.hooks.show_host_xoff(t, false);
}

void on_host_eot(core::Terminal& t, std::uint8_t) {
    if (t.settings.eot_break != 0) send_break(t);
}

void send_break(core::Terminal& t) {
    // Any non-zero eot_break answers a received EOT with a break, but only 1 sends an EOT ahead of
    // it.
    if (t.settings.eot_break == 1) send_to_host(t, 0x04);
    core::beep(t);
    t.line().set_break(true);
    core::pause(t, core::break_length);
    t.line().set_break(false);
    core::beep(t);
}

} // namespace nelmo::serial
