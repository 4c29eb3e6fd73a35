/*
 * Runs the XMODEM sender against a simulated terminal and checks the bytes on the line, the screen
 * text and the file the far side puts together. The run opens the send file first; then a
 * HostReceiver is started, or fixed replies are scheduled, and transmit runs the whole transfer
 * before it returns or throws. The receiver speaks first: its opening request picks checksum or
 * CRC mode, and each later reply decides whether a block is repeated, the next one follows or the
 * transfer is cancelled.
 */
#include "core/control_flow.hpp"
#include "tests/transfer/xmodem_fixture.hpp"
#include "transfer/xmodem_block.hpp"
#include "transfer/xmodem_transmit.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using namespace std::chrono_literals;

using testing::Bytes;
using testing::HostReceiver;
using testing::XmodemTerminal;

// The send file is opened here, so settings a test makes on the disk afterwards affect the reads
// and not the open.
struct TransmitRun : XmodemTerminal {
    explicit TransmitRun(const Bytes& file) { open_send_file(file); }
    void transmit() { xmodem_transmit(term.t); }
    Bytes sent() { return term.platform.com1.sent; }
};

// Rounds the size up to whole records: 300 becomes 427 / 128 * 128 = 384, while 128 stays 128 and
// an empty file stays empty. The parameter is a copy, so the caller's file keeps its length.
Bytes zero_padded(Bytes file) {
    file.resize((file.size() + 127) / 128 * 128, 0x00);
    return file;
}

TEST(XmodemTransmit, SendsAFileInTheModeTheReceiverChoosesWithTheMessagesOfEachStep) {
    for (const bool crc : {false, true}) {
        const Bytes file = testing::sample_file(300);
        TransmitRun run(file);
        HostReceiver host(run.term, crc);
        host.start();
        run.transmit();
        EXPECT_TRUE(host.finished);
        EXPECT_EQ(host.file, zero_padded(file));
        const std::string mode = crc ? "   -   CRC mode" : "   -   Checksum mode";
        const std::string expected = "\n"
                                     "Transmit File with XMODEM ver 6.0 (CRC capable)\n"
                                     "Type CTRL-X to cancel\n"
                                     "\n"
                                     "Holding for NAK or CRC Code" +
                                     mode +
                                     "\n"
                                     "\n"
                                     "Transmitted Block :      1   - Verified\n"
                                     "Transmitted Block :      2   - Verified\n"
                                     "Transmitted Block :      3   - Verified\n"
                                     "EOT Transmitted - Verified\n"
                                     "XMODEM Terminated\n";
        EXPECT_EQ(run.screen().substr(0, expected.size()), expected);
        EXPECT_EQ(run.term.platform.disk.open_count(), 0);
    }
}

TEST(XmodemTransmit, AShortLastRecordIsFilledOutWithZeros) {
    const Bytes file = testing::sample_file(130);
    TransmitRun run(file);
    HostReceiver host(run.term, true);
    host.start();
    run.transmit();
    ASSERT_EQ(host.file.size(), 256u);
    EXPECT_EQ(host.file, zero_padded(file));
    // Two CRC blocks and the EOT. The second block carries 2 bytes of the file and 126 zeros.
    EXPECT_EQ(run.sent().size(), 2 * crc_block_size + 1);
}

TEST(XmodemTransmit, AnEmptyFileGivesTheHandshakeThenEotAtOnce) {
    TransmitRun run({});
    HostReceiver host(run.term, false);
    host.start();
    run.transmit();
    EXPECT_TRUE(host.finished);
    // The receiver's NAK is answered with the EOT alone: an empty file has no block to send, not
    // even one of padding.
    EXPECT_EQ(run.sent(), Bytes{eot});
    EXPECT_TRUE(run.shows("Checksum mode\n\nEOT Transmitted - Verified\nXMODEM Terminated\n"))
        << run.screen();
}

TEST(XmodemTransmit, AFurtherCrcRequestAfterTheHandshakeResendsTheBlock) {
    TransmitRun run(testing::sample_file(128));
    HostReceiver host(run.term, true);
    // Byte 0 from the receiver is its opening CRC request. Its duplicate is still waiting when the
    // sender looks for the reply to block 1, and counts as a NAK, so block 1 goes out twice.
    host.to_terminal.faults = {
        {0, testing::Fault::duplicate}
    };
    host.start();
    run.transmit();
    EXPECT_TRUE(host.finished);
    EXPECT_TRUE(run.shows("Transmitted Block :      1   - NAK Received - Retransmitting Block\n"
                          "Transmitted Block :      1   - Verified\n"))
        << run.screen();
    EXPECT_EQ(run.sent().size(), 2 * crc_block_size + 1);
}

// A receiver that throws its input away just after its NAK, as lrzsz's rx does when it waits
// for the processor on a pseudo-terminal, gets what is sent again once the line has settled.
TEST(XmodemTransmit, WhatGoesOutAgainWaitsForTheLineToSettle) {
    const Bytes file = testing::sample_file(3 * 128);
    TransmitRun run(file);
    HostReceiver host(run.term, true);
    // Byte 0 is the opening request and byte 1 the ACK of block 1. The receiver already has block
    // 2 when it is sent again, and must keep it once.
    host.to_terminal.faults = {
        {2, testing::Fault::corrupt}
    }; // the ACK of block 2
    host.nak_first_eot = true;
    // The receiver drops what arrives in the 50 ms after its NAK. An EOT repeated at once would be
    // lost, so finishing shows that the sender waited.
    host.purge_after_nak = 50ms;
    host.start();
    run.transmit();
    EXPECT_TRUE(host.finished) << run.screen();
    EXPECT_EQ(host.file, file);
    EXPECT_TRUE(run.shows("Transmitted Block :      2   - NAK Received - Retransmitting Block\n"
                          "Transmitted Block :      2   - Verified\n"
                          "Transmitted Block :      3   - Verified\n"
                          "EOT Transmitted\n"
                          "EOT Transmitted - Verified\n"))
        << run.screen();
}

TEST(XmodemTransmit, FlowControlBytesGoOutWholeWhateverTheSetting) {
    for (const std::uint8_t auto_xon_xoff : {0, 1}) {
        // XON and XOFF bytes as data, 64 of each, fill exactly one block, so the file needs no
        // padding in the comparison.
        const Bytes file = testing::join({Bytes(64, 0x11), Bytes(64, 0x13)});
        TransmitRun run(file);
        run.term.t.settings.auto_xon_xoff = auto_xon_xoff;
        HostReceiver host(run.term, true);
        host.start();
        run.transmit();
        EXPECT_EQ(host.file, file);
        EXPECT_EQ(run.term.platform.beeps, 1); // the one at the end
    }
}

struct FailureCase {
    const char* what;
    Bytes host; // all there at the start
    std::size_t blocks_sent;
};

// The first NAK picks checksum mode and the other ten each reject a sending of block 1, so that
// block goes out ten times before the sender gives up.
const Bytes nak_then_ten_naks = testing::join({{nak}, Bytes(10, nak)});

class XmodemTransmitFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(XmodemTransmitFailure, EndsWithTheCancelSequence) {
    const auto& c = GetParam();
    TransmitRun run(testing::sample_file(3 * 128));
    run.host_sends_at(0, c.host);
    run.transmit();
    EXPECT_TRUE(run.shows("XMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
    const Bytes sent = run.sent();
    // Guards the steps back from the end and the subtraction below, which would wrap for a size
    // under 2.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Bytes(sent.end() - 2, sent.end()), (Bytes{can, cancel_end}));
    // What is left without the cancel pair must be whole checksum blocks, repeats counted: ten
    // NAKs give 10 * 132 = 1320 bytes.
    EXPECT_EQ(sent.size() - 2, c.blocks_sent * checksum_block_size);
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
    EXPECT_EQ(run.term.trimmed_row(24).substr(0, 13), "ON LINE  V7.0");
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemTransmitFailure,
                         ::testing::ValuesIn(std::vector<FailureCase>{
                             {"CAN in the handshake", {can},             0 },
                             {"CAN for a reply",      {nak, can},        1 },
                             {"0xFF for a reply",     {nak, 0xFF},       1 },
                             {"ten NAKs for a block", nak_then_ten_naks, 10},
}),
                         testing::CaseName{});

TEST(XmodemTransmit, EightyTriesWithoutNakOrCrcRequestEndTheTransfer) {
    TransmitRun run(testing::sample_file(128));
    run.transmit();
    EXPECT_EQ(run.sent(), (Bytes{can, cancel_end}));
    std::size_t lines = 0;
    // Each search starts one past the last match, so no line is counted twice; npos ends the loop
    // before the increment.
    for (std::size_t at = 0; (at = run.screen().find("Holding for NAK", at)) != std::string::npos;
         ++at)
        ++lines;
    EXPECT_GT(lines, 10u); // the screen holds the last of the 80
    // No receiver is started, so each of the 80 tries runs its full wait of at least a second.
    EXPECT_GE(run.term.platform.time.now().time_since_epoch(), std::chrono::seconds(80));
}

TEST(XmodemTransmit, CtrlXCancels) {
    TransmitRun run(testing::sample_file(10 * 128));
    HostReceiver host(run.term, true);
    host.start();
    run.term.platform.keys.type("\030");
    run.transmit();
    EXPECT_TRUE(host.cancelled);
    EXPECT_TRUE(run.shows("XMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
}

TEST(XmodemTransmit, CtrlCEndsTheProgramWithTheSendFileClosed) {
    TransmitRun run(testing::sample_file(3 * 128));
    // With no receiver the sender is still in the handshake when it takes the key, and the file
    // must be closed before the exception gets here.
    run.term.platform.keys.type("\003");
    EXPECT_THROW(run.transmit(), core::ProgramEnd);
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

TEST(XmodemTransmit, AHostsRequestEndsWithTheTransfer) {
    TransmitRun run(testing::sample_file(100));
    run.term.t.transfer.host_requested_send = 1;
    HostReceiver host(run.term, true);
    host.start();
    run.transmit();
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(run.term.t.transfer.host_requested_send, 0);
}

TEST(XmodemTransmit, AFailedReadIsTheEndOfTheFile) {
    TransmitRun run(testing::sample_file(3 * 128));
    // A failed read counts as 0 bytes, just like the end of the file, so the receiver gets an EOT
    // with no block before it and ends normally.
    run.term.platform.disk.fail_read = true;
    HostReceiver host(run.term, true);
    host.start();
    run.transmit();
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(run.sent(), Bytes{eot});
}

} // namespace
} // namespace nelmo::transfer
