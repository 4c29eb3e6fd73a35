/*
 * Runs the XMODEM receiver against a simulated terminal and checks what it leaves behind: the
 * bytes sent on the line, the screen text and the receive file. A test builds the run, which
 * creates the file, then sets up the far side: a HostSender that answers the receiver, or bytes
 * scheduled for given times. The call to receive comes after that, since it returns or throws only
 * when the transfer is over. Times are on the simulated clock; the first request goes out at 11 s,
 * so a scripted first block comes at 11.5.
 */
#include "core/control_flow.hpp"
#include "core/dos_hooks.hpp"
#include "tests/transfer/xmodem_fixture.hpp"
#include "transfer/xmodem_block.hpp"
#include "transfer/xmodem_receive.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace nelmo::transfer {
namespace {

using testing::Bytes;
using testing::HostSender;
using testing::XmodemTerminal;

constexpr std::uint8_t ctrl_x = 0x18;

// The file has to exist before the transfer starts, so the constructor creates it. sent returns a
// copy, so both iterators of a check must come from one named result.
struct ReceiveRun : XmodemTerminal {
    ReceiveRun() { create_receive_file(); }
    void receive(char letter) { xmodem_receive(term.t, static_cast<std::uint8_t>(letter)); }
    Bytes sent() { return term.platform.com1.sent; }
};

TEST(XmodemReceive, TakesAFileInEitherModeWithTheMessagesOfEachStep) {
    for (const bool crc : {false, true}) {
        ReceiveRun run;
        HostSender host(run.term, testing::sample_file(300));
        run.receive(crc ? 'C' : 'x');
        EXPECT_TRUE(host.finished);
        EXPECT_EQ(host.crc, crc);
        EXPECT_EQ(run.received_file(), host.padded());
        const Bytes request{crc ? crc_request : nak};
        // 300 bytes fill two blocks of 128 and 44 bytes of a third: three ACKs are for the blocks,
        // the fourth is for the EOT.
        EXPECT_EQ(run.sent(), testing::join({
                                  request, {ack, ack, ack, ack}
        }));
        const std::string mode = crc ? "   -   CRC mode" : "   -   Checksum mode";
        const std::string expected = "\n"
                                     "Receive File with XMODEM ver 6.0 (CRC capable)\n"
                                     "Type CTRL-X to cancel\n" +
                                     mode +
                                     "\n"
                                     "\n"
                                     "Holding for SOH\n"
                                     "Received Block    :      1   - Verified\n"
                                     "Received Block    :      2   - Verified\n"
                                     "Received Block    :      3   - Verified\n"
                                     "EOT Received - Verified\n"
                                     "XMODEM Terminated\n";
        EXPECT_EQ(run.screen().substr(0, expected.size()), expected);
        EXPECT_EQ(run.term.platform.disk.open_count(), 0);
        EXPECT_EQ(run.term.trimmed_row(24).substr(0, 13), "ON LINE  V7.0");
    }
}

TEST(XmodemReceive, AsksForTheFirstBlockAfterTenUnitsAndAQuietUnit) {
    ReceiveRun run;
    HostSender host(run.term, testing::sample_file(10));
    run.receive('c');
    ASSERT_TRUE(host.finished);
    // The request goes out at 11 s; the block and its ACK follow within a second, and the EOT
    // is answered once the line has stayed quiet for a unit after it.
    EXPECT_GE(run.term.platform.time.now().time_since_epoch(), std::chrono::seconds(12));
    EXPECT_LT(run.term.platform.time.now().time_since_epoch(), std::chrono::seconds(14));
}

TEST(XmodemReceive, PassesNulAndDelOnlyWhileItRuns) {
    // The flag ends at 0 from either start value: the transfer clears it and does not restore what
    // it found.
    for (const std::uint8_t before : {0, 1}) {
        ReceiveRun run;
        run.term.t.port.pass_nul_del = before;
        // 3 + 125 bytes make exactly one block, so there is no padding and the received file must
        // equal this one as it stands.
        const Bytes file = testing::join({
            {0x00, 0x7F, 0x00},
            testing::sample_file(125)
        });
        HostSender host(run.term, file);
        run.receive('c');
        EXPECT_EQ(run.received_file(), file);
        EXPECT_EQ(run.term.t.port.pass_nul_del, 0);
    }
}

TEST(XmodemReceive, ARepeatedBlockAfterALostAckIsAcknowledgedAndKeptOnce) {
    ReceiveRun run;
    HostSender host(run.term, testing::sample_file(256));
    // Faults are keyed by a byte's position in its stream, counted from 0: byte 0 is the CRC
    // request, byte 1 the ACK of block 1.
    host.from_terminal.faults = {
        {1, testing::Fault::drop}
    }; // the first block's ACK
    run.receive('c');
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(run.received_file(), host.padded());
    // The dropped ACK is listed too, since it was sent. The four answer block 1, its repeat, block
    // 2 and the EOT; the host's count of 3 is block 1 twice and block 2 once.
    EXPECT_EQ(run.sent(), (Bytes{crc_request, ack, ack, ack, ack}));
    EXPECT_EQ(host.blocks_sent, 3);
}

TEST(XmodemReceive, BlockNumbersWrapWhileTheShownCountGoesOn) {
    ReceiveRun run;
    // The block number on the line is one byte, so block 256 goes out as 0 and block 300 as 300 -
    // 256 = 44, while the screen counts on to 300.
    HostSender host(run.term, testing::sample_file(300 * 128));
    run.receive('c');
    EXPECT_EQ(run.received_file(), host.padded());
    // The count stands at the block expected next, one past the last received.
    EXPECT_EQ(run.term.t.xmodem.block_count, 301);
    EXPECT_NE(run.screen().find("Received Block    :    300   - Verified\n"
                                "EOT Received - Verified"),
              std::string::npos);
}

// When the SOH of block 4 is lost, its number looks like an EOT; the rest of the block follows
// at once, so it is a bad block and asked for again, not the end of a truncated file.
TEST(XmodemReceive, ALostSohBeforeBlockFourIsABadBlockNotTheEnd) {
    for (const bool crc : {false, true}) {
        ReceiveRun run;
        HostSender host(run.term, testing::sample_file(6 * 128));
        const std::size_t block_size = crc ? crc_block_size : checksum_block_size;
        // Three whole blocks come first, so this offset is the first byte of block 4, its SOH. In
        // CRC mode that is 3 * 133 = 399.
        host.to_terminal.faults = {
            {3 * block_size, testing::Fault::drop}
        };
        run.receive(crc ? 'c' : 'x');
        EXPECT_TRUE(host.finished);
        EXPECT_EQ(run.received_file(), host.padded());
        // Entry 0 is the request and entries 1 to 3 are the ACKs of the first three blocks, so
        // entry 4 answers the damaged one.
        EXPECT_EQ(run.sent()[4], nak);
    }
}

TEST(XmodemReceive, NulsBeforeABlockStartAreIgnored) {
    ReceiveRun run;
    run.host_sends_at(
        11.5, testing::join({
                  {0x00, 0x00, 0x00},
                  testing::block_bytes(1, testing::filled('a'), false)
    }));
    // The EOT comes alone, well after the block. Bytes right behind it would make it look like a
    // damaged block.
    run.host_sends_at(13, {eot});
    run.receive('x');
    EXPECT_EQ(run.sent(), (Bytes{nak, ack, ack}));
    EXPECT_EQ(run.received_file(), Bytes(128, 'a'));
}

TEST(XmodemReceive, AWrongComplementIsAnsweredWithNakAfterAQuietSpellEvenInCrcMode) {
    ReceiveRun run;
    auto bad = testing::block_bytes(1, testing::filled('a'), true);
    // A block starts with SOH, its number and the number's complement. For block 1 that is 0xFE,
    // so 0x00 breaks the header while the data and CRC stay right.
    bad[2] = 0x00;
    run.host_sends_at(11.5, bad);
    // The gap up to 14 s gives the receiver the quiet spell it waits for before it sends the NAK.
    run.host_sends_at(14, testing::block_bytes(1, testing::filled('a'), true));
    run.host_sends_at(15, {eot});
    run.receive('c');
    EXPECT_EQ(run.sent(), (Bytes{crc_request, nak, ack, ack}));
    EXPECT_EQ(run.received_file(), Bytes(128, 'a'));
}

TEST(XmodemReceive, ABadCheckShowsItsMessageAndAsksAgain) {
    for (const bool crc : {false, true}) {
        ReceiveRun run;
        auto bad = testing::block_bytes(1, testing::filled('a'), crc);
        // Offset 50 lies in the data, which runs from offset 3 to 130, so the header stays valid
        // and only the check fails.
        bad[50] ^= 0x10;
        run.host_sends_at(11.5, bad);
        run.host_sends_at(14, testing::block_bytes(1, testing::filled('a'), crc));
        run.host_sends_at(15, {eot});
        run.receive(crc ? 'c' : 'x');
        // The repeat is asked for with NAK in both modes; only the first request depends on the
        // mode.
        EXPECT_EQ(run.sent(), (Bytes{crc ? crc_request : nak, nak, ack, ack}));
        EXPECT_TRUE(run.shows("Received Block    :      1   - Checksum/CRC Error - Requesting "
                              "Retransmission\n"
                              "Received Block    :      1   - Verified\n"));
        EXPECT_EQ(run.received_file(), Bytes(128, 'a'));
    }
}

TEST(XmodemReceive, TenUnansweredCrcRequestsEndTheTransferWithoutFallingBack) {
    ReceiveRun run;
    run.receive('c');
    // Nobody answers, so ten requests go out, then the cancel pair. A NAK among them would mean a
    // fall back to checksum mode.
    EXPECT_EQ(run.sent(), testing::join({
                              Bytes(10, crc_request), {can, cancel_end}
    }));
    EXPECT_TRUE(run.shows("Holding for SOH\n"
                          "Unable to Copy Block - Aborting\n"
                          "\n"
                          "XMODEM Cancelled\n"
                          "\n"
                          "XMODEM Terminated\n"));
    EXPECT_TRUE(run.received_file().empty());
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

TEST(XmodemReceive, AnEotRightAtTheStartGivesAnEmptyFile) {
    ReceiveRun run;
    // The EOT is there before the first request is due, so the receiver acknowledges it without
    // sending a request at all.
    run.host_sends_at(0, {eot});
    run.receive('c');
    EXPECT_EQ(run.sent(), Bytes{ack});
    EXPECT_TRUE(run.received_file().empty());
    EXPECT_TRUE(run.shows("Holding for SOH\nEOT Received - Verified\nXMODEM Terminated\n"))
        << run.screen();
}

TEST(XmodemReceive, AFirstBlockNumberedZeroIsAcknowledgedAndNotWritten) {
    ReceiveRun run;
    // The fill differs from that of block 1, so a block 0 written by mistake would show in the
    // file's contents.
    run.host_sends_at(11.5, testing::block_bytes(0, testing::filled('z'), false));
    run.host_sends_at(12, testing::block_bytes(1, testing::filled('a'), false));
    run.host_sends_at(13, {eot});
    run.receive('x');
    EXPECT_EQ(run.sent(), (Bytes{nak, ack, ack, ack}));
    EXPECT_EQ(run.received_file(), Bytes(128, 'a'));
}

struct EndCase {
    const char* what;
    Bytes host;          // after the first request
    bool aborting_shown; // "Unable to Copy Block - Aborting" before the cancel
    std::size_t records; // written before the end
};

// These constants are initialized in the order written, and block_1_then_can copies block_1, so it
// must stay below it. They carry checksums to match the 'x' the test passes.
const Bytes block_1 = testing::block_bytes(1, testing::filled('a'), false);
const Bytes block_2 = testing::block_bytes(2, testing::filled('a'), false);
const Bytes block_1_then_can = testing::join({block_1, {can}});

class XmodemReceiveFailure : public ::testing::TestWithParam<EndCase> {};

// A CAN from the host is reported as a block that could not be copied; a block 2 where block 1 is
// due cancels at once, without that line.
TEST_P(XmodemReceiveFailure, EndsWithTheCancelSequenceAndKeepsWhatWasWritten) {
    const auto& c = GetParam();
    ReceiveRun run;
    run.host_sends_at(11.5, c.host);
    run.receive('x');
    EXPECT_TRUE(run.shows("XMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
    EXPECT_EQ(run.shows("Unable to Copy Block - Aborting"), c.aborting_shown);
    const Bytes& sent = run.sent();
    // An ASSERT, since stepping back two from the end of a shorter sequence would be undefined.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Bytes(sent.end() - 2, sent.end()), (Bytes{can, cancel_end}));
    EXPECT_EQ(run.received_file().size(), c.records * 128);
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmodemReceiveFailure,
                         ::testing::ValuesIn(std::vector<EndCase>{
                             {"CAN at a block start",  {can},            true,  0},
                             {"CAN after a block",     block_1_then_can, true,  1},
                             {"block out of sequence", block_2,          false, 0},
}),
                         testing::CaseName{});

TEST(XmodemReceive, CtrlXAtTheBlockWaitAbortsAndSendsCanTwice) {
    ReceiveRun run;
    // The key waits before the start, so it is taken in the first block wait and no CRC request
    // goes out. The first CAN answers the key, the other two bytes are the usual cancel sequence.
    run.term.platform.keys.type("\030");
    run.receive('c');
    EXPECT_EQ(run.sent(), (Bytes{can, can, cancel_end}));
    EXPECT_TRUE(run.shows("Holding for SOH\n"
                          "Unable to Copy Block - Aborting\n"
                          "\n"
                          "XMODEM Cancelled\n"));
}

TEST(XmodemReceive, CtrlXAfterAnAckGoesStraightToTheCancelSequence) {
    ReceiveRun run;
    HostSender host(run.term, testing::sample_file(10 * 128));
    run.key_at(12, ctrl_x);
    run.receive('c');
    EXPECT_TRUE(host.cancelled);
    EXPECT_FALSE(run.shows("Unable to Copy Block"));
    EXPECT_TRUE(run.shows(" - Verified\nXMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
    const Bytes& sent = run.sent();
    EXPECT_EQ(Bytes(sent.end() - 3, sent.end()), (Bytes{can, can, cancel_end}));
    // How many blocks get through depends on the timing, so the test asks only for whole records
    // and at least one.
    EXPECT_EQ(run.received_file().size() % 128, 0u);
    EXPECT_FALSE(run.received_file().empty());
}

TEST(XmodemReceive, CtrlCEndsTheProgramWithTheReceiveFileClosed) {
    ReceiveRun run;
    HostSender host(run.term, testing::sample_file(10 * 128));
    // Unlike CTRL-X this leaves by an exception, so the file must already be closed when
    // ProgramEnd reaches the test.
    run.key_at(12, core::ctrl_c);
    EXPECT_THROW(run.receive('c'), core::ProgramEnd);
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
    const Bytes kept = run.received_file();
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, testing::prefix(host.padded(), kept.size()));
}

TEST(XmodemReceive, AHostsRequestEndsWithTheTransferAndNoEm) {
    ReceiveRun run;
    // Set as if the host had asked for the transfer. The exact list of sent bytes below shows that
    // nothing follows the last ACK.
    run.term.t.transfer.host_requested_receive = 1;
    HostSender host(run.term, testing::sample_file(200));
    run.receive('c');
    EXPECT_EQ(run.term.t.transfer.host_requested_receive, 0);
    EXPECT_EQ(run.sent(), (Bytes{crc_request, ack, ack, ack}));
}

TEST(XmodemReceive, OtherKeysAreIgnored) {
    ReceiveRun run;
    HostSender host(run.term, testing::sample_file(300));
    run.term.platform.keys.type("ab");
    run.term.platform.keys.press(0x3B);
    run.receive('c');
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(run.received_file(), host.padded());
}

TEST(XmodemReceive, ADiskFullEndsTheTransferWithTheRecordsWrittenClosed) {
    ReceiveRun run;
    // Room for two of the five records, so the third cannot be saved and the file keeps the first
    // 256 bytes.
    run.term.platform.disk.drives['C'].free_bytes = 2 * 128;
    HostSender host(run.term, testing::sample_file(5 * 128));
    run.receive('c');
    EXPECT_EQ(run.sent().back(), cancel_end);
    EXPECT_TRUE(run.shows("Disk full. Receive terminated")) << run.screen();
    EXPECT_TRUE(run.shows("XMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
    EXPECT_EQ(run.received_file(), testing::prefix(host.padded(), 256));
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

// The records of a real disk wait on their way; a block is acknowledged only once it is on the
// disk, so the sender never takes a block that met the full disk for saved.
TEST(XmodemReceive, ABlockIsAcknowledgedOnlyOnceItIsOnTheDisk) {
    ReceiveRun run;
    // Now a write can report success before the disk has taken the record. An ACK that relied on
    // the write alone would push the count below past 2.
    run.term.platform.disk.write_behind = true;
    run.term.platform.disk.drives['C'].free_bytes = 2 * 128;
    HostSender host(run.term, testing::sample_file(5 * 128));
    run.receive('c');
    const auto sent = run.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ack), 2) << "ACKs for the two blocks saved";
    EXPECT_TRUE(run.shows("Disk full. Receive terminated")) << run.screen();
    EXPECT_EQ(run.received_file(), testing::prefix(host.padded(), 256));
    EXPECT_EQ(run.term.platform.disk.open_count(), 0);
}

// A line a block would push the whole session out of the history: the lines the transfer
// writes are left out and summed up in one; what was on the screen before is kept.
TEST(XmodemReceive, TheBlockLinesDoNotFloodTheHistory) {
    ReceiveRun run;
    auto& history = run.term.platform.history();
    // Well above the 200 blocks sent, so a short history is the transfer's doing and not that of
    // lines dropped at the limit.
    history.set_limit(1000);
    HostSender host(run.term, testing::sample_file(200 * 128));
    run.receive('c');
    EXPECT_TRUE(host.finished);
    std::vector<std::string> lines;
    for (auto n = history.oldest(); n < history.end(); ++n) {
        std::string text;
        for (const auto& cell : history.line(n))
            text += static_cast<char>(cell.code);
        // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the text
        // becomes empty.
        lines.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    EXPECT_LT(lines.size(), 30u);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("lines of the XMODEM transfer left out") !=
                                      std::string::npos;
                           }),
              lines.end());
}

// A host that never stops sending holds neither quiet spell for ever: each ends after its bound,
// so the ten failed tries and the cancel sequence come to an end.
TEST(XmodemReceive, AHostThatNeverStopsSendingCannotHoldTheTransferForEver) {
    ReceiveRun run;
    // 40000 bytes at 10 ms apart keep the line busy until 399.99 s, past the 300 s allowed below,
    // so the transfer cannot end merely because the host ran dry.
    for (int i = 0; i < 40000; ++i) {
        run.term.platform.com1.schedule(platform::TimePoint{std::chrono::milliseconds(10 * i)},
                                        'x');
    }
    run.receive('x');
    EXPECT_EQ(run.sent(), testing::join({
                              Bytes(10, nak), {can, cancel_end}
    }));
    EXPECT_TRUE(run.shows("XMODEM Cancelled\n\nXMODEM Terminated\n")) << run.screen();
    EXPECT_LT(run.term.platform.time.now().time_since_epoch(), std::chrono::seconds(300));
}

} // namespace
} // namespace nelmo::transfer
