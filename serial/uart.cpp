// The serial line: programming it, serving its interrupt into the ring, and transmitting.
#include "core/main_loop.hpp"
#include "core/terminal.hpp"
#include "serial/flow_control.hpp"
#include "serial/serial_port.hpp"

namespace nelmo::serial {

namespace {

using namespace std::chrono_literals;

constexpr platform::Duration transmitter_wait = 2s;
constexpr Byte line_error_bits = 0x0E;

// While the host takes nothing, keys typed beyond the keyboard's bound are read and dropped
// rather than left unread, so that the quit key behind them still reaches the waits.
void note_transmitter_stuck(core::Terminal& t, bool stuck) {
    t.port.transmitter_stuck = stuck;
    t.platform.keyboard().drop_keys_when_full(stuck);
}

void store_received(core::Terminal& t, Byte byte, bool marked) {
    auto& ring = t.ring;
    if (!marked && t.port.pass_nul_del != 1 && (byte == 0x00 || byte == 0x7F)) return;
    if (ring.ring_count == 255) return;
    if (ring.ring_count == 254) byte = error_marker;
    ring.ring_bytes[ring.ring_write_index] = byte;
    ++ring.ring_count;
    xoff_check(t);
    ring.ring_write_index = static_cast<std::uint16_t>((ring.ring_write_index + 1) & 0xFF);
}

// The most the ring takes from the line: a full ring leaves bytes in the line rather than
// dropping or marking them, and a line that holds its sender back never meets the XOFF.
int delivery_limit(core::Terminal& t) {
    return t.line().holds_back_itself() ? xoff_threshold - 1 : ring_capacity - 1;
}

} // namespace

void select_serial_port(core::Terminal& t, Byte port_index) {
    auto& port = t.port;
    port.port_index = port_index & 1;
    port.uart_base = t.platform.machine().com_port_address(port.port_index);
    const bool irq4 = (port.uart_base >> 8) == 0x03;
    port.irq_number = irq4 ? 4 : 3;
    port.irq_unmask_value = irq4 ? 0xEF : 0xF7;
    port.irq_mask_bit = irq4 ? 0x10 : 0x08;
}

void init_serial_port(core::Terminal& t) {
    t.line().initialise(t.settings.line_parameters);
    t.port.installed = true;
    t.port.tx_ready = 1;
}

void shut_down_serial_port(core::Terminal& t) {
    if (!t.port.installed) return;
    t.line().shut_down();
    t.port.installed = false;
}

void serial_interrupt(core::Terminal& t, const platform::SerialEvent& event) {
    using Cause = platform::SerialEvent::Cause;
    switch (event.cause) {
    case Cause::transmitter_empty:
        t.port.tx_ready = 1;
        if (t.port.transmitter_stuck) note_transmitter_stuck(t, false);
        return;
    case Cause::line_status: {
        t.port.last_line_status = event.line_status;
        const bool marked =
            t.settings.mark_receive_errors == 1 && (event.line_status & line_error_bits) != 0;
        store_received(t, marked ? error_marker : event.data, marked);
        return;
    }
    case Cause::received_data: store_received(t, event.data, false); return;
    }
}

void deliver_serial_interrupts(core::Terminal& t) {
    if (!t.port.installed) return;
    auto& line = t.line();
    const int limit = delivery_limit(t);
    while (auto event = line.next_event(t.ring.ring_count < limit)) {
        serial_interrupt(t, *event);
    }
}

std::optional<Byte> ring_take(core::Terminal& t) {
    deliver_serial_interrupts(t);
    auto& ring = t.ring;
    if (ring.ring_read_index == ring.ring_write_index) return std::nullopt;
    const Byte byte = ring.ring_bytes[ring.ring_read_index];
    --ring.ring_count;
    if (ring.xoff_sent != 0) xon_check(t);
    ring.ring_read_index = static_cast<std::uint16_t>((ring.ring_read_index + 1) & 0xFF);
    return byte;
}

bool ring_empty(const core::Terminal& t) {
    return t.ring.ring_read_index == t.ring.ring_write_index;
}

// An outstanding XOFF is answered with XON here: the bytes it held back are gone with the ring,
// and no reader will drain the count to the XON threshold to release the host.
void ring_reset(core::Terminal& t) {
    auto& ring = t.ring;
    ring.ring_read_index = 0;
    ring.ring_write_index = 0;
    ring.ring_count = 0;
    if (ring.xoff_sent != 0) {
        ring.xoff_sent = 0;
        send_to_host(t, xon);
    }
}

void transmit_byte(core::Terminal& t, Byte byte) {
    auto& clock = t.platform.clock();
    auto deadline = clock.now() + transmitter_wait;
    for (;;) {
        deliver_serial_interrupts(t);
        if (t.port.tx_ready == 1) break;
        if (clock.now() >= deadline) {
            if (!t.port.transmitter_stuck) note_transmitter_stuck(t, true);
            core::beep(t);
            init_serial_port(t);
            deadline = clock.now() + transmitter_wait;
            continue;
        }
        core::device_wait(t, deadline);
    }
    t.port.tx_ready = 0;
    t.line().transmit(byte);
}

void send_to_host(core::Terminal& t, Byte byte) {
    if (byte == xon || byte == xoff) {
        if (t.settings.auto_xon_xoff != 0) transmit_byte(t, byte);
        return;
    }
    if (t.flow.xoff_received == 1) {
        core::beep(t);
        return;
    }
    transmit_byte(t, byte);
}

} // namespace nelmo::serial
