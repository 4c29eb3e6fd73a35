// The XMODEM block as it goes on the line, its checksum and the XMODEM CRC-16 (polynomial
// 0x1021, register from 0, most significant bit first, no reflection, no final inversion).
#pragma once

#include "core/transfer_state.hpp"
#include "platform/control_codes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nelmo::transfer {

inline constexpr std::uint8_t soh = 0x01;
using control::eot;
inline constexpr std::uint8_t ack = 0x06;
inline constexpr std::uint8_t nak = 0x15;
using control::can;
inline constexpr std::uint8_t crc_request = 'C';
inline constexpr std::uint8_t cancel_end = 0x0D; // CR, the last byte of the cancel sequence

// SOH, number and complement, the record's 128 bytes, then one check byte or two.
inline constexpr std::size_t checksum_block_size = 3 + record_length + 1;
inline constexpr std::size_t crc_block_size = 3 + record_length + 2;

namespace detail {

// What eight shifts of the register do to its top byte `top`, with zero bits entering.
constexpr std::uint16_t crc_shift_out(std::uint8_t top) {
    std::uint16_t reg = static_cast<std::uint16_t>(top << 8);
    for (int bit = 0; bit < 8; ++bit) {
        const bool carry = (reg & 0x8000) != 0;
        reg = static_cast<std::uint16_t>(reg << 1);
        if (carry) reg ^= 0x1021;
    }
    return reg;
}

constexpr std::array<std::uint16_t, 256> crc_table = [] {
    std::array<std::uint16_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = crc_shift_out(static_cast<std::uint8_t>(i));
    return table;
}();

} // namespace detail

// The shift register with one byte pushed in at the bottom, most significant bit first, 0x1021
// XORed in for every 1 that falls out at the top. A sender pushes the data and two 0x00 bytes
// and sends the register; a receiver pushes the data and the two bytes received and finds 0.
constexpr std::uint16_t crc_push(std::uint16_t reg, std::uint8_t byte) {
    return static_cast<std::uint16_t>(((reg << 8) | byte) ^ detail::crc_table[reg >> 8]);
}

constexpr std::uint16_t block_crc(std::span<const std::uint8_t> data) {
    std::uint16_t reg = 0;
    for (const std::uint8_t byte : data)
        reg = crc_push(reg, byte);
    return crc_push(crc_push(reg, 0), 0);
}

constexpr std::uint8_t block_checksum(std::span<const std::uint8_t> data) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : data)
        sum = static_cast<std::uint8_t>(sum + byte);
    return sum;
}

// One block as sent: SOH, number, its ones' complement, 128 data bytes, then the checksum, or
// in CRC mode the CRC high byte first.
struct XmodemBlock {
    std::array<std::uint8_t, crc_block_size> bytes{};
    std::size_t size = 0;

    std::span<const std::uint8_t> line_bytes() const { return {bytes.data(), size}; }
};

XmodemBlock make_block(std::uint8_t number, const Record& data, bool crc_mode);

} // namespace nelmo::transfer
