// The escape-sequence reader. Parameters beyond the 14th, and ESC-sequence bytes beyond the 14th,
// are read up to the final and dropped; inside a sequence bit 7 of every byte is cleared.
#include "emulation/parser.hpp"

#include "core/durations.hpp"
#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/cursor.hpp"
#include "emulation/dispatch.hpp"
#include "emulation/display.hpp"
#include "emulation/modes.hpp"
#include "platform/control_codes.hpp"
#include "serial/receive.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <span>

namespace nelmo::emulation {

namespace {

// How long the reader waits for the next byte of a sequence before it drops it.

constexpr Byte control_sequence_introducer = '[';
constexpr Byte cancel = 0x18;
constexpr Byte dropped_sequence = 'a';
constexpr Byte parameter_separator = ';';
constexpr Byte subparameter_separator = ':';
constexpr Byte first_intermediate = 0x20;
constexpr Byte first_final = 0x30;
constexpr Byte first_csi_final = 0x40;
constexpr int decimal = 10;

// A final byte as it came, bit 7 clear.
bool is_final(Byte byte, Byte first) {
    return byte >= first && byte < 0x80;
}

bool is_intermediate(Byte byte) {
    return byte >= first_intermediate && byte < first_final;
}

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

// How each byte of a control sequence's parameters is read, by its value with bit 7 cleared.
enum class ParameterByte : std::uint8_t {
    skipped,
    digit,
    separator,
    marker,
    final_byte,
    cancelled
};

constexpr core::KeyRangeRow<ParameterByte> parameter_byte_rows[] = {
    {0x00, 0x17, ParameterByte::skipped   }, // C0 controls
    {0x18, 0x18, ParameterByte::cancelled }, // CAN ends the sequence without effect
    {0x19, 0x2F, ParameterByte::skipped   }, // C0 controls, ESC and intermediates
    {'0',  '9',  ParameterByte::digit     },
    {':',  ':',  ParameterByte::skipped   }, // sub-parameter separator
    {';',  ';',  ParameterByte::separator },
    {'<',  '?',  ParameterByte::marker    }, // private markers
    {0x40, 0x7F, ParameterByte::final_byte},
};
constexpr auto parameter_byte_class = core::build_full_table<128>(parameter_byte_rows);

// A sequence read where it lies in the ring: the bytes it took, final included (0 when its final
// is not among them), and the final byte.
struct InPlace {
    std::size_t length = 0;
    Byte final_byte = 0;
};

// The parameters and final of a control sequence from bytes already received, in one pass.
// Parameters are stored as they are completed, so a sequence whose final is not yet there is
// read again from its start by the byte reader and stores the same values again.
InPlace control_sequence_in_place(EmulatorState& e, std::span<const Byte> bytes) {
    int index = 0;
    Byte value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Byte byte = bytes[i] & 0x7F;
        // Digits and separators, the most of a sequence's bytes, by tests the branch predictor
        // follows better than the table's jumps.
        if (const unsigned digit = unsigned{byte} - '0'; digit < decimal) {
            value = static_cast<Byte>(value * decimal + digit);
            continue;
        }
        if (byte == parameter_separator) {
            if (index < parameter_capacity) e.params[static_cast<std::size_t>(index)] = value;
            index = std::min(index + 1, parameter_capacity);
            value = 0;
            continue;
        }
        switch (parameter_byte_class[byte]) {
        case ParameterByte::digit:
        case ParameterByte::separator: // read by the tests above, never here
        case ParameterByte::skipped: break;
        case ParameterByte::marker: e.intermediates[0] = byte; break;
        case ParameterByte::cancelled: byte = dropped_sequence; [[fallthrough]];
        case ParameterByte::final_byte:
            if (index < parameter_capacity) e.params[static_cast<std::size_t>(index)] = value;
            e.param_count = static_cast<std::uint16_t>(std::min(index + 1, parameter_capacity));
            return InPlace{i + 1, byte};
        }
    }
    return InPlace{};
}

// The parameters and final of a control sequence of digits and separators alone, the most
// common form, from bytes already received after its CSI: length 0 when a byte of another kind
// or the end of the bytes comes before the final, or when it has more parameters than are
// held, for the full reader above to take from the start.
InPlace plain_control_sequence(EmulatorState& e, std::span<const Byte> bytes) {
    std::size_t index = 0;
    Byte value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Byte byte = bytes[i];
        if (const unsigned digit = unsigned{byte} - '0'; digit < decimal) {
            value = static_cast<Byte>(value * decimal + digit);
        } else if (byte == parameter_separator) {
            e.params[index] = value;
            if (++index == parameter_capacity) break;
            value = 0;
        } else if (is_final(byte, first_csi_final)) {
            e.params[index] = value;
            e.param_count = static_cast<std::uint16_t>(index + 1);
            return InPlace{i + 1, byte};
        } else {
            break;
        }
    }
    return InPlace{};
}

// The intermediates and final of an ESC sequence from bytes already received.
InPlace esc_sequence_in_place(EmulatorState& e, std::span<const Byte> bytes) {
    std::size_t stored = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Byte byte = sequence_byte(bytes[i]);
        if (stored < e.intermediates.size()) e.intermediates[stored++] = byte;
        if (byte >= first_final) return InPlace{i + 1, byte};
    }
    return InPlace{};
}

const std::array<Handler, 80>& esc_final_table(const core::Terminal& t) {
    return t.settings.ansi_mode == 0 ? vt52_esc_final_table : ansi_esc_final_table;
}

// The handler of a control sequence's final; the most frequent ones called directly, a call
// the processor predicts better than the table's.
void run_control_sequence(core::Terminal& t, Byte final_byte) {
    switch (final_byte) {
    case 'm': select_graphic_rendition(t, final_byte); return;
    case 'H': cursor_position(t, final_byte); return;
    case 'K': erase_in_line(t, final_byte); return;
    default: csi_final_table[final_byte - first_csi_final](t, final_byte); return;
    }
}

// The rest of a sequence, `rest`, where it lies in the ring's front piece after `lead` bytes
// (the ESC, when the main loop has not taken it): parsed, taken from the ring with those bytes
// and run. False, with nothing taken, when its final is not there.
bool sequence_in_place(core::Terminal& t, std::span<const Byte> rest, std::size_t lead) {
    if (rest.empty()) return false;
    auto& e = t.emulator;
    e.params[0] = 0;
    e.params[1] = 0;
    e.intermediates[0] = 0;
    e.intermediates[1] = 0;
    if (sequence_byte(rest[0]) == control_sequence_introducer) {
        const InPlace sequence = control_sequence_in_place(e, rest.subspan(1));
        if (sequence.length == 0) return false;
        serial::ring_skip(t, lead + sequence.length + 1);
        csi_final_table[sequence.final_byte - first_csi_final](t, sequence.final_byte);
        return true;
    }
    const InPlace sequence = esc_sequence_in_place(e, rest);
    if (sequence.length == 0) return false;
    serial::ring_skip(t, lead + sequence.length);
    esc_final_table(t)[sequence.final_byte - first_final](t, sequence.final_byte);
    return true;
}

// Each byte read (and waited for) in turn.
void read_control_sequence(core::Terminal& t) {
    const Byte final_byte = control_sequence_from(t, [&t] { return read_sequence_byte(t); });
    csi_final_table[final_byte - first_csi_final](t, final_byte);
}

// The sequence at the front of the ring after `lead` bytes (the ESC, when the main loop has not
// taken it) by the general reader where it lies, or where the ring's array ends within it,
// from a copy of its bytes in one piece.
bool sequence_across_the_end(core::Terminal& t, std::size_t lead) {
    const auto front = serial::ring_front(t);
    if (sequence_in_place(t, front.subspan(lead), lead)) return true;
    if (front.size() == t.ring.ring_count) return false;
    std::array<Byte, 32> joined;
    return sequence_in_place(t, serial::ring_front_joined(t, joined).subspan(lead), lead);
}

// One sequence at the front of the ring, ESC included, read, taken and run; false, taking
// nothing, when there is none or it is not all there in one piece, a capture runs or
// sequences are shown as text.
bool sequence_at_front(core::Terminal& t) {
    if (t.emulator.show_esc_mode == 1 || t.transfer.capture_active == 1) return false;
    const auto front = serial::ring_front(t);
    if (front.size() < 2 || front[0] != control::escape) return false;
    // With an XOFF outstanding the general reader takes the sequence and the XON decision.
    if (t.ring.xoff_sent != 0) return sequence_across_the_end(t, 1);
    auto& e = t.emulator;
    e.params[0] = 0;
    e.params[1] = 0;
    e.intermediates[0] = 0;
    e.intermediates[1] = 0;
    const Byte second = front[1];
    if (second == control_sequence_introducer) {
        const InPlace sequence = plain_control_sequence(e, front.subspan(2));
        if (sequence.length != 0) {
            serial::ring_skip_front(t, sequence.length + 2);
            run_control_sequence(t, sequence.final_byte);
            return true;
        }
    } else if (is_final(second, first_final)) {
        e.intermediates[0] = second;
        serial::ring_skip_front(t, 2);
        esc_final_table(t)[second - first_final](t, second);
        return true;
    } else if (is_intermediate(second) && front.size() > 2 && is_final(front[2], first_final)) {
        const Byte final_byte = front[2];
        e.intermediates[0] = second;
        e.intermediates[1] = final_byte;
        serial::ring_skip_front(t, 3);
        esc_final_table(t)[final_byte - first_final](t, final_byte);
        return true;
    }
    return sequence_across_the_end(t, 1);
}

} // namespace

void parse_escape(core::Terminal& t, std::uint8_t) {
    auto& e = t.emulator;
    if (e.show_esc_mode == 1) {
        display_message(t, "<ESC>");
        return;
    }
    if (t.transfer.capture_active == 0 && sequence_across_the_end(t, 0)) {
        return;
    }
    parse_escape_from(t, read_sequence_byte(t));
}

bool escape_at_front(core::Terminal& t) {
    return sequence_at_front(t);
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
    esc_final_table(t)[byte - first_final](t, byte);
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
