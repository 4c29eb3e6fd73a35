// The escape-sequence reader. Parameters beyond the 14th, and ESC-sequence bytes beyond the 14th,
// are read up to the final and dropped; inside a sequence bit 7 of every byte is cleared.
#include "emulation/parser.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/dispatch.hpp"
#include "emulation/display.hpp"
#include "serial/receive.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

namespace nelmo::emulation {

namespace {

// How long the reader waits for the next byte of a sequence before it drops it.

constexpr Byte control_sequence_introducer = '[';
constexpr Byte cancel = 0x18;
constexpr Byte dropped_sequence = 'a';
constexpr Byte parameter_separator = ';';
constexpr Byte subparameter_separator = ':';
constexpr Byte first_final = 0x30;
constexpr Byte first_csi_final = 0x40;
constexpr int decimal = 10;

bool is_private_marker(Byte byte) {
    return byte >= '<' && byte <= '?';
}

// A received byte as the sequence sees it: bit 7 cleared, CAN as the final that ends it.
Byte sequence_byte(Byte received) {
    const Byte seven_bit = received & 0x7F;
    return seven_bit == cancel ? dropped_sequence : seven_bit;
}

// One numeric parameter, its bytes from `next`.
template <typename NextByte> ParameterRead parameter_from(core::Terminal& t, NextByte&& next) {
    Byte value = 0;
    for (;;) {
        const Byte byte = next();
        if (byte >= first_csi_final || byte == parameter_separator) return {value, byte};
        if (byte < '0' || byte == subparameter_separator) continue;
        if (is_private_marker(byte)) {
            t.emulator.intermediates[0] = byte;
            continue;
        }
        value = static_cast<Byte>(value * decimal + (byte - '0'));
    }
}

// The parameters of a control sequence up to its final byte, which it returns.
template <typename NextByte> Byte control_sequence_from(core::Terminal& t, NextByte&& next) {
    auto& e = t.emulator;
    int index = 0;
    for (;;) {
        const auto [value, terminator] = parameter_from(t, next);
        if (index < parameter_capacity) e.params[static_cast<std::size_t>(index)] = value;
        if (terminator != parameter_separator) {
            e.param_count = static_cast<std::uint16_t>(std::min(index + 1, parameter_capacity));
            return terminator;
        }
        index = std::min(index + 1, parameter_capacity);
    }
}

// How many bytes at the front of the ring make up the rest of a control sequence, final byte
// included, when they are all there in one piece and no capture has to see them one by one;
// 0 otherwise.
std::size_t whole_sequence_in_ring(core::Terminal& t) {
    if (t.transfer.capture_active == 1) return 0;
    const auto front = serial::ring_front(t, serial::ring_capacity);
    for (std::size_t i = 0; i < front.size(); ++i) {
        if (sequence_byte(front[i]) >= first_csi_final) return i + 1;
    }
    return 0;
}

// A sequence already received is parsed where it lies and taken from the ring at once, before
// its handler runs; otherwise each byte is read (and waited for) in turn.
void read_control_sequence(core::Terminal& t) {
    Byte final_byte = 0;
    if (const std::size_t length = whole_sequence_in_ring(t)) {
        const auto bytes = serial::ring_front(t, length);
        std::size_t at = 0;
        final_byte = control_sequence_from(t, [&] { return sequence_byte(bytes[at++]); });
        serial::ring_skip(t, length);
    } else {
        final_byte = control_sequence_from(t, [&t] { return read_sequence_byte(t); });
    }
    csi_final_table[final_byte - first_csi_final](t, final_byte);
}

} // namespace

void parse_escape(core::Terminal& t, std::uint8_t) {
    auto& e = t.emulator;
    if (e.show_esc_mode == 1) {
        display_message(t, "<ESC>");
        return;
    }
    parse_escape_from(t, read_sequence_byte(t));
}

void parse_escape_from(core::Terminal& t, std::uint8_t byte) {
    auto& e = t.emulator;
    e.params[0] = 0;
    e.params[1] = 0;
    e.intermediates[0] = 0;
    e.intermediates[1] = 0;
    if (byte == control_sequence_introducer) {
        read_control_sequence(t);
        return;
    }
    std::size_t stored = 0;
    for (;;) {
        if (stored < e.intermediates.size()) e.intermediates[stored++] = byte;
        if (byte >= first_final) break;
        byte = read_sequence_byte(t);
    }
    const auto& table = t.settings.ansi_mode == 0 ? vt52_esc_final_table : ansi_esc_final_table;
    table[byte - first_final](t, byte);
}

std::uint8_t read_sequence_byte(core::Terminal& t) {
    const auto byte = serial::receive_byte(t, core::sequence_timeout);
    if (!byte) {
        core::beep(t);
        return dropped_sequence;
    }
    return sequence_byte(*byte);
}

ParameterRead read_parameter(core::Terminal& t) {
    return parameter_from(t, [&t] { return read_sequence_byte(t); });
}

void toggle_show_esc_mode(core::Terminal& t) {
    auto& e = t.emulator;
    if (e.show_esc_mode == 1) {
        e.show_esc_mode = 0;
        t.settings.wraparound = e.saved_wraparound;
        return;
    }
    e.saved_wraparound = t.settings.wraparound;
    t.settings.wraparound = 1;
    e.show_esc_mode = 1;
}

} // namespace nelmo::emulation
