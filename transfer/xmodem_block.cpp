/*
 * Fills one array sized for the longer CRC form and records in size how many bytes count, 132 or
 * 133.
 */
#include "transfer/xmodem_block.hpp"

#include <algorithm>

namespace nelmo::transfer {

XmodemBlock make_block(std::uint8_t number, const Record& data, bool crc_mode) {
    XmodemBlock block;
    block.bytes[0] = soh;
    block.bytes[1] = number;
    // Number 5 gives 0xFA; the pair sums to 0xFF.
    block.bytes[2] = static_cast<std::uint8_t>(0xFF - number);
    std::copy(data.begin(), data.end(), block.bytes.begin() + 3);
    const std::size_t check = 3 + record_length;
    if (crc_mode) {
        const std::uint16_t crc = block_crc(data);
        // High byte first, so a receiver pushing both bytes ends at 0.
        block.bytes[check] = static_cast<std::uint8_t>(crc >> 8);
        block.bytes[check + 1] = static_cast<std::uint8_t>(crc & 0xFF);
        block.size = crc_block_size;
    } else {
        block.bytes[check] = block_checksum(data);
        block.size = checksum_block_size;
    }
    return block;
}

} // namespace nelmo::transfer
