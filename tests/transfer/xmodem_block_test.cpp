/*
 * Checks the XMODEM block builder and its CRC without a terminal or a link. Known CRC values come
 * first, then the receiver's view, where data and check bytes are pushed through one register, and
 * last the layout of whole blocks in both modes.
 */
#include "transfer/xmodem_block.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string_view>

namespace nelmo::transfer {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The values 0 to 127 all differ, so a shifted or swapped byte shows up.
Record counting_data() {
    Record data;
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    return data;
}

TEST(XmodemCrc, IsTheXmodemVariantOfCrc16) {
    // The published check value of CRC-16/XMODEM.
    EXPECT_EQ(block_crc(bytes_of("123456789")), 0x31C3);
    EXPECT_EQ(block_crc(bytes_of("")), 0x0000);
    EXPECT_EQ(block_crc(bytes_of("A")), 0x58E5);
}

TEST(XmodemCrc, LeavesTheReceiversRegisterAtZeroOnlyForAnIntactBlock) {
    const auto block = make_block(1, counting_data(), true);
    const auto push_all = [](std::span<const std::uint8_t> bytes) {
        std::uint16_t reg = 0;
        for (const auto b : bytes)
            reg = crc_push(reg, b);
        return reg;
    };
    // Skips SOH, the block number and its complement, which the CRC does not cover.
    const auto data_and_check = block.line_bytes().subspan(3);
    EXPECT_EQ(push_all(data_and_check), 0);
    for (std::size_t i = 0; i < data_and_check.size(); ++i) {
        auto copy = block;
        copy.bytes[3 + i] ^= 0x01;
        EXPECT_NE(push_all(copy.line_bytes().subspan(3)), 0) << "bit flipped in byte " << i;
    }
}

TEST(XmodemBlockFormat, HeaderDataAndCheckInEitherMode) {
    const auto data = counting_data();
    // The sum is 8128, or 0x1FC0, and the checksum keeps its low byte, 0xC0.
    const auto sum = static_cast<std::uint8_t>(127 * 128 / 2);
    const auto checksum = make_block(0xFE, data, false);
    ASSERT_EQ(checksum.size, 132u);
    EXPECT_EQ(checksum.bytes[0], soh);
    EXPECT_EQ(checksum.bytes[1], 0xFE);
    EXPECT_EQ(checksum.bytes[2], 0x01);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), checksum.bytes.begin() + 3));
    EXPECT_EQ(checksum.bytes[131], sum);

    const auto crc = make_block(0, data, true);
    ASSERT_EQ(crc.size, 133u);
    EXPECT_EQ(crc.bytes[2], 0xFF);
    const std::uint16_t value = block_crc(data);
    // The high byte goes first; the zero register at the receiver depends on this order.
    EXPECT_EQ(crc.bytes[131], value >> 8);
    EXPECT_EQ(crc.bytes[132], value & 0xFF);
}

} // namespace
} // namespace nelmo::transfer
