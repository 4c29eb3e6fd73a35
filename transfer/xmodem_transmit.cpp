// XMODEM transmit: waits for the receiver to choose checksum (NAK) or CRC ("C"), sends each
// record of the send file as a block until it is acknowledged, then EOT until that is. A host's
// request for the send is spent at the end, as the protocol has told it how the send ended.
#include "transfer/xmodem_transmit.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "screen/status_line.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/transfer_lines.hpp"
#include "transfer/xmodem_block.hpp"
#include "transfer/xmodem_protocol.hpp"

namespace nelmo::transfer {

namespace {

constexpr int handshake_tries = 80;
constexpr int handshake_wait = 1;
constexpr std::uint8_t refusal = 0xFF; // taken as a cancel, like CAN

enum class Reply : std::uint8_t { ack, cancel, other };

Reply await_reply(core::Terminal& t) {
    const auto byte = xmodem_wait_byte(t, reply_wait);
    if (byte == ack) return Reply::ack;
    if (byte == can || byte == refusal) return Reply::cancel;
    return Reply::other;
}

// A reply other than ACK or a cancel: one more failure of what was sent.
Outcome count_failure(core::Terminal& t) {
    return ++t.xmodem.error_count < error_limit ? Outcome::done : Outcome::failed;
}

// What goes out again waits for a moment of quiet: a receiver that empties its input after
// each reply (lrzsz's rx does) lost it when it came straight after the NAK, as it does on a
// pseudo-terminal while the receiver waits for the processor, and lost it again each time.
void settle_before_resend(core::Terminal& t) {
    wait_for_quiet(t, core::resend_settle);
}

Outcome handshake(core::Terminal& t) {
    for (int tries = 0; tries < handshake_tries; ++tries) {
        show_xmodem_text(t, "\r\nHolding for NAK or CRC Code");
        const auto byte = xmodem_wait_byte(t, handshake_wait);
        if (byte == nak) {
            show_xmodem_text(t, "   -   Checksum mode\r\n");
            return Outcome::done;
        }
        if (byte == crc_request) {
            t.xmodem.crc_mode = 1;
            show_xmodem_text(t, "   -   CRC mode\r\n");
            return Outcome::done;
        }
        if (byte == can) return Outcome::failed;
        if (xmodem_key_check(t) == KeyCheck::cancel) return Outcome::failed;
    }
    return Outcome::failed;
}

Outcome send_block(core::Terminal& t, const XmodemBlock& block) {
    for (;;) {
        for (const std::uint8_t byte : block.line_bytes())
            xmodem_send_byte(t, byte);
        show_xmodem_text(t, "\r\nTransmitted Block : ");
        show_block_count(t);
        switch (await_reply(t)) {
        case Reply::ack: show_xmodem_text(t, " - Verified"); return Outcome::done;
        case Reply::cancel: return Outcome::failed;
        case Reply::other: break;
        }
        if (count_failure(t) == Outcome::failed) return Outcome::failed;
        show_xmodem_text(t, " - NAK Received - Retransmitting Block");
        settle_before_resend(t);
    }
}

// Blocks until the end of the file; a failed read counts as the end.
Outcome send_blocks(core::Terminal& t) {
    auto& x = t.xmodem;
    for (;;) {
        screen::refresh_status(t);
        if (xmodem_key_check(t) == KeyCheck::cancel) return Outcome::failed;
        if (read_send_record(t) == 0) return Outcome::done;
        ++x.block_count;
        ++x.block_number;
        x.error_count = 0;
        const auto block = make_block(x.block_number, t.transfer.send_buffer, x.crc_mode == 1);
        if (send_block(t, block) == Outcome::failed) return Outcome::failed;
    }
}

// The failures of the EOT go on from those of the last block.
Outcome send_end(core::Terminal& t) {
    for (;;) {
        xmodem_send_byte(t, eot);
        show_xmodem_text(t, "\r\nEOT Transmitted");
        switch (await_reply(t)) {
        case Reply::ack: show_xmodem_text(t, " - Verified"); return Outcome::done;
        case Reply::cancel: return Outcome::failed;
        case Reply::other: break;
        }
        if (count_failure(t) == Outcome::failed) return Outcome::failed;
        settle_before_resend(t);
    }
}

Outcome transmit_file(core::Terminal& t) {
    if (handshake(t) == Outcome::failed) return Outcome::failed;
    screen::show_online_label(t);
    t.xmodem.error_count = 0;
    if (send_blocks(t) == Outcome::failed) return Outcome::failed;
    return send_end(t);
}

} // namespace

void xmodem_transmit(core::Terminal& t) {
    const TransferLinesLeftOut lines(t);
    const core::CtrlCEnds checked(t);
    auto& x = t.xmodem;
    show_xmodem_text(t, "\r\nTransmit File with XMODEM ver 6.0 (CRC capable)\r\n"
                        "Type CTRL-X to cancel\r\n");
    x.crc_mode = 0;
    x.block_number = 0;
    x.block_count = 0;
    if (transmit_file(t) == Outcome::failed) xmodem_cancel(t);
    show_xmodem_end(t);
    close_transfer_file(t, t.transfer.send_file);
    screen::show_online_label(t);
    t.transfer.host_requested_send = 0;
}

} // namespace nelmo::transfer
