// The serial line: programming it, serving its interrupt into the ring, and transmitting.
#include "serial/serial_port.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "serial/flow_control.hpp"
#include "serial/receive_ring.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelmo::serial {

namespace {

constexpr Byte line_error_bits = 0x0E;

// While the host takes nothing, keys typed beyond the keyboard's bound are read and dropped
// rather than left unread, so that the quit key behind them still reaches the waits.
void note_transmitter_stuck(core::Terminal& t, bool stuck) {
    t.port.transmitter_stuck = stuck;
    t.platform.keyboard().drop_keys_when_full(stuck);
}

// One pass over the bytes for both codes, sixteen at a time where SSE2 is there, the last
// sixteen of at least sixteen overlapping those before.
bool holds_nul_or_del(std::span<const Byte> bytes) {
    const std::size_t n = bytes.size();
#if defined(__SSE2__)
    if (n >= 16) {
        const auto hits = [&bytes](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
            return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
        };
        __m128i found = hits(n - 16);
        for (std::size_t i = 0; i + 16 < n; i += 16)
            found = _mm_or_si128(found, hits(i));
        return _mm_movemask_epi8(found) != 0;
    }
#endif
    return std::ranges::any_of(bytes, [](Byte byte) { return byte == 0x00 || byte == 0x7F; });
}

// Copies bytes into the ring's cells from `write` on, wrapping at the end of the cells.
void copy_into_ring(ReceiveRing& ring, unsigned write, std::span<const Byte> bytes) {
    const std::size_t first = std::min(bytes.size(), ring.ring_bytes.size() - write);
    std::memcpy(ring.ring_bytes.data() + write, bytes.data(), first);
    std::memcpy(ring.ring_bytes.data(), bytes.data() + first, bytes.size() - first);
}

// Stores received bytes in the ring one by one, as the interrupt would: NUL and DEL dropped
// when `drop_nul_del`, bytes beyond 255 held lost, the 255th held replaced by the marker, and
// the XOFF decision when the count reaches its threshold. While the count stays below the XOFF
// threshold no rule but the filter can apply, so those bytes are copied without the checks.
void store_bytes(core::Terminal& t, std::span<const Byte> bytes, bool drop_nul_del) {
    auto& ring = t.ring;
    Byte* const cells = ring.ring_bytes.data();
    unsigned count = ring.ring_count;
    unsigned write = ring.ring_write_index;
    const auto keep = [drop_nul_del](Byte byte) {
        return drop_nul_del && (byte == 0x00 || byte == 0x7F) ? 0u : 1u;
    };
    for (std::size_t i = 0; i < bytes.size();) {
        if (count < xoff_threshold - 1) {
            const auto plain = bytes.subspan(
                i, std::min<std::size_t>(bytes.size() - i, xoff_threshold - 1 - count));
            i += plain.size();
            if (!drop_nul_del || !holds_nul_or_del(plain)) {
                copy_into_ring(ring, write, plain);
                count += static_cast<unsigned>(plain.size());
                write = (write + static_cast<unsigned>(plain.size())) & 0xFF;
                continue;
            }
            for (const Byte byte : plain) {
                const unsigned kept = keep(byte);
                cells[write] = byte;
                write = (write + kept) & 0xFF;
                count += kept;
            }
            continue;
        }
        Byte byte = bytes[i++];
        if (keep(byte) == 0 || count == 255) continue;
        if (count == 254) byte = error_marker;
        cells[write] = byte;
        ++count;
        write = (write + 1) & 0xFF;
        if (count == xoff_threshold) {
            ring.ring_count = static_cast<Byte>(count);
            ring.ring_write_index = static_cast<std::uint16_t>(write);
            xoff_check(t);
        }
    }
    ring.ring_count = static_cast<Byte>(count);
    ring.ring_write_index = static_cast<std::uint16_t>(write);
}

void store_received(core::Terminal& t, Byte byte, bool marked) {
    store_bytes(t, std::span(&byte, 1), !marked && t.port.pass_nul_del != 1);
}

// The most the ring takes from the line: a full ring leaves bytes in the line rather than
// dropping or marking them, and a line that holds its sender back never meets the XOFF.
int delivery_limit(const platform::SerialLine& line) {
    return line.holds_back_itself() ? xoff_threshold - 1 : ring_capacity - 1;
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

// Plain received bytes come over in bulk, every other interrupt one at a time. The exit is
// looked for before each ring's worth of what the line hands over, kept or dropped: a host
// that sends only escape sequences, or only bytes the ring drops, never reaches a keyboard
// step, and the quit key and signals must still end the program at once.
void deliver_serial_interrupts(core::Terminal& t) {
    if (!t.port.installed) return;
    auto& line = t.line();
    const int limit = delivery_limit(line);
    std::array<Byte, ring_capacity> bytes; // filled before it is read
    std::size_t offered = ring_capacity;
    for (;;) {
        if (offered >= ring_capacity) {
            core::take_exit_if_requested(t);
            offered = 0;
        }
        const int room = std::min<int>(limit - t.ring.ring_count, ring_capacity - offered);
        if (room > 0) {
            const std::size_t got = line.receive_bytes(std::span(bytes.data(), std::size_t(room)));
            if (got > 0) {
                store_bytes(t, std::span(bytes.data(), got), t.port.pass_nul_del != 1);
                offered += got;
                continue;
            }
        }
        const auto event = line.next_event(limit > t.ring.ring_count);
        if (!event) {
            t.port.line_drained = limit > t.ring.ring_count;
            return;
        }
        serial_interrupt(t, *event);
        ++offered;
    }
}

void top_up_ring(core::Terminal& t) {
    if (refill_due(t)) deliver_serial_interrupts(t);
}

void ring_skip_releasing(core::Terminal& t, std::size_t count) {
    auto& ring = t.ring;
    std::size_t left = std::min<std::size_t>(count, ring.ring_count);
    while (left > 0) {
        std::size_t step = left;
        if (ring.xoff_sent != 0 && ring.ring_count > xon_threshold) {
            step = std::min<std::size_t>(step, ring.ring_count - xon_threshold);
        }
        ring.ring_count = static_cast<Byte>(ring.ring_count - step);
        ring.ring_read_index = static_cast<std::uint16_t>((ring.ring_read_index + step) & 0xFF);
        left -= step;
        if (ring.xoff_sent != 0) xon_check(t);
    }
}

std::span<const Byte> ring_front_joined(const core::Terminal& t, std::span<Byte> out) {
    const auto& ring = t.ring;
    const std::size_t count = std::min(out.size(), std::size_t{ring.ring_count});
    const auto first = ring_front(t, count);
    std::copy(first.begin(), first.end(), out.begin());
    std::copy_n(ring.ring_bytes.begin(), count - first.size(), out.begin() + first.size());
    return out.first(count);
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
    auto deadline = clock.now() + core::transmitter_wait;
    for (;;) {
        deliver_serial_interrupts(t);
        if (t.port.tx_ready == 1) break;
        if (clock.now() >= deadline) {
            if (!t.port.transmitter_stuck) note_transmitter_stuck(t, true);
            core::beep(t);
            init_serial_port(t);
            deadline = clock.now() + core::transmitter_wait;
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
