/*
 * Gives both transfer directions their line input, key check, cancel sequence and messages, all
 * working on the Terminal passed in. Bytes that matter come through xmodem_wait_byte, which keeps
 * the running sum and CRC in t.xmodem; wait_for_quiet reads the port directly and drops what it
 * gets. The receiver zeroes both check values before a block's data. A cancel from the key check
 * has only sent CAN, so the transfer must still fail and run xmodem_cancel.
 */
#include "transfer/xmodem_protocol.hpp"

#include "core/dos_hooks.hpp"
#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/display.hpp"
#include "serial/receive.hpp"
#include "serial/serial_port.hpp"
#include "transfer/xmodem_block.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace nelmo::transfer {

namespace {

constexpr std::uint8_t ctrl_x = 0x18;

} // namespace

std::optional<std::uint8_t> xmodem_wait_byte(core::Terminal& t, int units) {
    const auto byte = serial::receive_byte(t, units * core::xmodem_unit);
    if (byte) {
        auto& x = t.xmodem;
        x.block_sum = static_cast<std::uint8_t>(x.block_sum + *byte);
        // Check bytes are pushed too, so the receiver tests a CRC block for a zero register, but
        // must copy block_sum before reading a checksum.
        x.crc_register = crc_push(x.crc_register, *byte);
    }
    return byte;
}

void xmodem_send_byte(core::Terminal& t, std::uint8_t byte) {
    serial::transmit_byte(t, byte);
}

KeyCheck xmodem_key_check(core::Terminal& t) {
    const auto key = core::poll_keyboard(t);
    if (!key || key->extended()) return KeyCheck::go_on;
    if (key->code == ctrl_x) {
        xmodem_send_byte(t, can);
        return KeyCheck::cancel;
    }
    if (key->code == core::ctrl_c) core::terminate_through_hook(t);
    return KeyCheck::go_on;
}

void wait_for_quiet(core::Terminal& t, platform::Duration quiet) {
    auto& clock = t.platform.clock();
    const auto limit = clock.now() + quiet_spell_limit;
    while (serial::receive_byte(t, quiet)) {
        // Tested only after a byte arrives; silence ends the loop by itself.
        if (clock.now() >= limit) return;
    }
}

void xmodem_cancel(core::Terminal& t) {
    wait_for_quiet(t, cancel_quiet_spell);
    show_xmodem_text(t, "\r\nXMODEM Cancelled\r\n");
    xmodem_send_byte(t, can);
    wait_for_quiet(t, cancel_quiet_spell);
    xmodem_send_byte(t, cancel_end);
}

// Signed 16 bits, right-aligned in six characters, then two blanks.
void show_block_count(core::Terminal& t) {
    std::array<char, 8> digits{};
    // Past 32767 the count shows negative: 32768 appears as -32768, which fills all six
    // characters.
    const auto value = static_cast<std::int16_t>(t.xmodem.block_count);
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits.data());
    std::array<char, 8> field{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // At most six characters, so the offset cannot go below zero; 42 starts at offset 4.
    std::copy(digits.data(), end, field.data() + 6 - length);
    show_xmodem_text(t, std::string_view(field.data(), field.size()));
}

void show_xmodem_text(core::Terminal& t, std::string_view text) {
    emulation::display_message(t, text);
}

void show_xmodem_end(core::Terminal& t) {
    show_xmodem_text(t, "\r\nXMODEM Terminated\r\n");
    core::beep(t);
}

} // namespace nelmo::transfer
