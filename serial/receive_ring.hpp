// The readers' side of the receive ring, inline: the main loop, the sequence reader and the
// printable runs take from it for nearly every received byte. The line is topped up and the
// XON decision taken here as `serial_interrupt` and flow control want them.
#pragma once

#include "core/terminal.hpp"
#include "serial/flow_control.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

namespace nelmo::serial {

// With an XOFF outstanding: takes `count` bytes stopping at the XON threshold on the way down,
// so that the XON decision is taken on the count ring_take would leave there.
void ring_skip_releasing(core::Terminal& t, std::size_t count);

inline bool ring_empty(const core::Terminal& t) {
    return t.ring.ring_read_index == t.ring.ring_write_index;
}

// The readers ask the line for more once the ring runs low; after a delivery that found the line
// empty, only once the ring is empty too.
inline bool refill_due(const core::Terminal& t) {
    const auto count = t.ring.ring_count;
    return count < refill_mark && (count == 0 || !t.port.line_drained);
}

inline std::optional<Byte> ring_take(core::Terminal& t) {
    auto& ring = t.ring;
    if (refill_due(t)) deliver_serial_interrupts(t);
    if (ring.ring_read_index == ring.ring_write_index) return std::nullopt;
    const Byte byte = ring.ring_bytes[ring.ring_read_index];
    --ring.ring_count;
    if (ring.xoff_sent != 0) xon_check(t);
    ring.ring_read_index = static_cast<std::uint16_t>((ring.ring_read_index + 1) & 0xFF);
    return byte;
}

// For a reader that takes several bytes at once: the bytes at the front of the ring that lie
// in one piece (at most `most`), and then taking `count` of them as as many ring_take calls
// would, the XON decision included.
inline std::span<const Byte> ring_front(const core::Terminal& t, std::size_t most) {
    const auto& ring = t.ring;
    const std::size_t in_one_piece = ring.ring_bytes.size() - ring.ring_read_index;
    return std::span(ring.ring_bytes.data() + ring.ring_read_index,
                     std::min({most, in_one_piece, std::size_t{ring.ring_count}}));
}

// All the bytes at the front of the ring that lie in one piece.
inline std::span<const Byte> ring_front(const core::Terminal& t) {
    const auto& ring = t.ring;
    const std::size_t in_one_piece = ring.ring_bytes.size() - ring.ring_read_index;
    return std::span(ring.ring_bytes.data() + ring.ring_read_index,
                     std::min(in_one_piece, std::size_t{ring.ring_count}));
}

// The first bytes of the ring, at most out.size(), copied to `out` across the end of the ring's
// array: a reader that takes several bytes at once sees them in one piece where they wrap.
std::span<const Byte> ring_front_joined(const core::Terminal& t, std::span<Byte> out);

// Taking `count` of the bytes ring_front gave while no XOFF is outstanding: no XON decision to
// take and no more bytes than the ring holds.
inline void ring_skip_front(core::Terminal& t, std::size_t count) {
    auto& ring = t.ring;
    ring.ring_count = static_cast<Byte>(ring.ring_count - count);
    ring.ring_read_index = static_cast<std::uint16_t>((ring.ring_read_index + count) & 0xFF);
}

inline void ring_skip(core::Terminal& t, std::size_t count) {
    auto& ring = t.ring;
    if (ring.xoff_sent != 0) {
        ring_skip_releasing(t, count);
        return;
    }
    const std::size_t step = std::min<std::size_t>(count, ring.ring_count);
    ring.ring_count = static_cast<Byte>(ring.ring_count - step);
    ring.ring_read_index = static_cast<std::uint16_t>((ring.ring_read_index + step) & 0xFF);
}

} // namespace nelmo::serial
