// XMODEM receive: asks for blocks with NAK or "C", checks each, and writes each new block to
// the receive file before its ACK. An EOT ends the file only once the line has stayed quiet for
// a unit after it: when the SOH of a block numbered 4 is lost, the bytes after that number
// make it a bad block instead of a truncated file kept as a success. A host that asked for the
// receive learns its end from the protocol itself; its request is spent then, so that no later
// dialog or capture sends the host an EM for it.
#include "transfer/xmodem_receive.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/control_codes.hpp"
#include "screen/status_line.hpp"
#include "serial/serial_port.hpp"
#include "transfer/receive_file.hpp"
#include "transfer/transfer_lines.hpp"
#include "transfer/xmodem_block.hpp"
#include "transfer/xmodem_protocol.hpp"

namespace nelmo::transfer {

namespace {

using control::nul;
constexpr int eot_quiet_wait = 1;

// What one look at the line for the awaited block found.
enum class Attempt : std::uint8_t {
    new_block,
    repeat,
    end_of_file,
    nothing, // a NUL before a block start
    bad,     // time-out, a stray byte, a wrong complement: quiet spell, then NAK
    check_error,
    cancelled,
    out_of_sequence,
};

enum class BlockResult : std::uint8_t { new_block, end_of_file, failure };

void show_abort(core::Terminal& t) {
    show_xmodem_text(t, "\r\nUnable to Copy Block - Aborting\r\n");
}

// After the data: the check bytes, the block line, and the block's place in the sequence.
Attempt check_block(core::Terminal& t, std::uint8_t number) {
    auto& x = t.xmodem;
    const std::uint8_t sum = x.block_sum;
    const auto first = xmodem_wait_byte(t, check_byte_wait);
    if (!first) return Attempt::check_error;
    if (x.crc_mode == 1 && !xmodem_wait_byte(t, check_byte_wait)) return Attempt::check_error;
    show_xmodem_text(t, "\r\nReceived Block    : ");
    show_block_count(t);
    const bool good = x.crc_mode == 1 ? x.crc_register == 0 : *first == sum;
    if (!good) return Attempt::check_error;
    if (number == x.block_number) return Attempt::repeat;
    if (number != static_cast<std::uint8_t>(x.block_number + 1)) return Attempt::out_of_sequence;
    show_xmodem_text(t, " - Verified");
    return Attempt::new_block;
}

// The block after its SOH: number, complement and data into the CaptureBuffer, then the check.
Attempt read_block(core::Terminal& t) {
    auto& x = t.xmodem;
    x.soh_seen = 1;
    const auto number = xmodem_wait_byte(t, byte_wait);
    if (!number) return Attempt::bad;
    const auto complement = xmodem_wait_byte(t, byte_wait);
    if (!complement || *complement != 0xFF - *number) return Attempt::bad;
    x.block_sum = 0;
    x.crc_register = 0;
    for (auto& cell : t.transfer.capture_buffer) {
        const auto byte = xmodem_wait_byte(t, byte_wait);
        if (!byte) return Attempt::bad;
        cell = *byte;
    }
    return check_block(t, *number);
}

Attempt end_of_file_if_quiet(core::Terminal& t) {
    if (xmodem_wait_byte(t, eot_quiet_wait)) return Attempt::bad;
    show_xmodem_text(t, "\r\nEOT Received");
    return Attempt::end_of_file;
}

Attempt await_block(core::Terminal& t) {
    const auto first = xmodem_wait_byte(t, block_start_wait);
    if (!first) return Attempt::bad;
    switch (*first) {
    case nul: return Attempt::nothing;
    case can: return Attempt::cancelled;
    case eot: return end_of_file_if_quiet(t);
    case soh: return read_block(t);
    default: return Attempt::bad;
    }
}

// Quiet spell, then NAK, or "C" while CRC mode still waits for its first block.
Outcome error_step(core::Terminal& t) {
    auto& x = t.xmodem;
    wait_for_quiet(t, error_quiet_spell);
    xmodem_send_byte(t, x.crc_mode == 1 && x.soh_seen == 0 ? crc_request : nak);
    ++x.error_count;
    return x.error_count < error_limit ? Outcome::done : Outcome::failed;
}

BlockResult receive_block(core::Terminal& t) {
    auto& x = t.xmodem;
    x.error_count = 0;
    for (;;) {
        if (xmodem_key_check(t) == KeyCheck::cancel) {
            show_abort(t);
            return BlockResult::failure;
        }
        switch (await_block(t)) {
        case Attempt::new_block: return BlockResult::new_block;
        case Attempt::end_of_file: return BlockResult::end_of_file;
        case Attempt::out_of_sequence: return BlockResult::failure;
        case Attempt::nothing: continue;
        case Attempt::repeat:
            xmodem_send_byte(t, ack);
            x.error_count = 0;
            continue;
        case Attempt::cancelled: show_abort(t); return BlockResult::failure;
        case Attempt::check_error:
            show_xmodem_text(t, " - Checksum/CRC Error - Requesting Retransmission");
            break;
        case Attempt::bad: break;
        }
        if (error_step(t) == Outcome::failed) {
            show_abort(t);
            return BlockResult::failure;
        }
    }
}

// A full disk closes the file here, before the cancel sequence.
struct BlockLoopEnd {
    Outcome outcome;
    bool file_closed;
};

BlockLoopEnd receive_blocks(core::Terminal& t) {
    auto& x = t.xmodem;
    for (;;) {
        switch (receive_block(t)) {
        case BlockResult::new_block: break;
        case BlockResult::end_of_file:
            xmodem_send_byte(t, ack);
            show_xmodem_text(t, " - Verified");
            return {Outcome::done, false};
        case BlockResult::failure: return {Outcome::failed, false};
        }
        if (write_receive_record(t, RecordWait::none) != WriteOutcome::written) {
            close_receive_file(t, CloseWithin::running_transfer);
            erase_rcv_mark(t);
            return {Outcome::failed, true};
        }
        ++x.block_count;
        ++x.block_number;
        xmodem_send_byte(t, ack);
        screen::refresh_status(t);
        if (xmodem_key_check(t) == KeyCheck::cancel) return {Outcome::failed, false};
    }
}

void start_receive(core::Terminal& t, std::uint8_t mode_letter) {
    auto& x = t.xmodem;
    show_xmodem_text(t, "\r\nReceive File with XMODEM ver 6.0 (CRC capable)\r\n"
                        "Type CTRL-X to cancel\r\n");
    x.crc_mode = mode_letter == 'c' || mode_letter == 'C' ? 1 : 0;
    show_xmodem_text(t, x.crc_mode == 1 ? "   -   CRC mode\r\n" : "   -   Checksum mode\r\n");
    screen::show_online_label(t);
    t.port.pass_nul_del = 1;
    x.block_count = 1;
    x.block_number = 0;
    x.soh_seen = 0;
    serial::ring_reset(t);
    show_xmodem_text(t, "\r\nHolding for SOH");
}

} // namespace

void xmodem_receive(core::Terminal& t, std::uint8_t mode_letter) {
    const TransferLinesLeftOut lines(t);
    const core::CtrlCEnds checked(t);
    start_receive(t, mode_letter);
    const BlockLoopEnd end = receive_blocks(t);
    if (end.outcome == Outcome::failed) xmodem_cancel(t);
    if (!end.file_closed) close_receive_file(t, CloseWithin::dialog);
    erase_rcv_mark(t);
    screen::show_online_label(t);
    show_xmodem_end(t);
    t.port.pass_nul_del = 0;
    t.transfer.host_requested_receive = 0;
}

} // namespace nelmo::transfer
