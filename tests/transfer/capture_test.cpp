/*
 * Runs captures of the host's output into a disk file and compares the file byte for byte,
 * together with the capture flag, the status row, the open files and what was sent back to the
 * host. A capture starts from Ctrl-F3 with a name or from the host's ESC [ ? 21 h, and takes what
 * term.receive() feeds in after the first line feed. It ends by a second request, a SUB from the
 * host, a full disk or the end of the program. Files are made of 128-byte records, the last one
 * filled up with SUB. Disk and line settings have to be in place before the bytes that should meet
 * them.
 */
#include "tests/support/case_name.hpp"
#include "tests/transfer/transfer_fixture.hpp"

#include "core/control_flow.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using namespace platform::scan;
using testing::Bytes;
using testing::bytes_of;

constexpr const char* capture_file = R"(C:\CAP.TXT)";

// The last record as the file holds it: the bytes, then SUB to the end of the record.
Bytes record(std::string_view bytes) {
    // The whole record starts as SUB and the bytes are laid over its front, so they must number at
    // most 128. record("ABC\x1A") is ABC and 125 SUBs; the written \x1A equals the fill and is
    // there to show the end mark.
    Bytes r(128, 0x1A);
    std::copy(bytes.begin(), bytes.end(), r.begin());
    return r;
}

using CaptureFile = testing::TransferFixture;

struct CaptureCase {
    const char* what;
    std::string host; // after the capture started
    Bytes file;       // after Ctrl-F3
};

// TransferFixture is a plain fixture, so the parameter comes in through WithParamInterface beside
// it.
class Capture : public testing::TransferFixture,
                public ::testing::WithParamInterface<CaptureCase> {};

// Starts a capture by key, feeds the host's bytes, stops it by the same key, and checks both the
// file and that the screen and disk are back as before.
TEST_P(Capture, KeepsWhatArrivesFromTheFirstLineStartAndEndsWithSub) {
    const auto& c = GetParam();
    command(ctrl_f3, "CAP.TXT\r");
    // Stops the test here if no capture began, as the checks below would then say nothing about
    // capturing.
    ASSERT_EQ(term.t.transfer.capture_active, 1);
    EXPECT_EQ(status_row().substr(45, 3), "RCV");
    term.receive(c.host);
    // With a capture running the same key ends it and asks for no name, hence the empty text.
    command(ctrl_f3, "");
    EXPECT_EQ(term.t.transfer.capture_active, 0) << c.what;
    EXPECT_EQ(status_row().substr(45, 3), "   ") << c.what;
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0") << c.what;
    EXPECT_EQ(file(capture_file), c.file) << c.what;
    EXPECT_EQ(term.platform.disk.open_count(), 0) << c.what;
}

// Fills one record exactly, leaving no room for the end mark.
const std::string hundred_twenty_eight(128, 'x');

// The line feed that opens the capture is not stored itself: "rest of line\r\nABC" leaves just
// ABC. In the bit 7 row the literals are split after \x9B because a hex escape takes in every hex
// digit that follows, and the 1 would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Capture,
    ::testing::ValuesIn(std::vector<CaptureCase>{
        {"rest of the line is dropped",         "rest of line\r\nABC",       record("ABC\x1A")           },
        {"nothing after the line start",        "\r\n",                      record("\x1A")              },
        {"nothing at all",                      "",                          record("\x1A")              },
        {"controls and sequences as they came", "\n\033[2Jx\t\r\n",          record("\033[2Jx\t\r\n\x1A")},
        {"bit 7 kept",
         "\n\x9B"
         "1m\xB1",                                                           record("\x9B"
                "1m\xB1\x1A")                                                          },
        {"exactly one record",                  "\n" + hundred_twenty_eight,
         [] {
             // 128 bytes of text push the end mark into a record of its own, so the file is 256
             // bytes long.
             Bytes f(128, 'x');
             auto second = record("\x1A");
             f.insert(f.end(), second.begin(), second.end());
             return f;
         }()                                                                                             },
}),
    testing::CaseName{});

// Printable runs go to the screen in one step; the capture still sees every byte, across the
// records and the ring's wrap.
TEST_F(CaptureFile, AFloodOfTextKeepsEveryByte) {
    std::string flood;
    for (int line = 0; line < 200; ++line)
        flood +=
            "line " + std::to_string(line) + " the quick brown fox jumps over the lazy dog\r\n";
    // A single run longer than two records, so it has to be split over record boundaries.
    flood += std::string(300, 'w');
    term.platform.com1.holds_back = true; // a program's line: no XOFF stops the runs
    command(ctrl_f3, "CAP.TXT\r");
    // The leading line feed opens the capture and is not stored, so the file begins with the first
    // byte of flood.
    term.receive("\n" + flood);
    command(ctrl_f3, "");
    const auto& captured = file(capture_file);
    // Guards the iterator range and the index below; the extra one is the end mark.
    ASSERT_GE(captured.size(), flood.size() + 1);
    EXPECT_EQ(std::string(captured.begin(), captured.begin() + std::ptrdiff_t(flood.size())),
              flood);
    EXPECT_EQ(captured[flood.size()], 0x1A);
    // The flood is 10990 bytes, so with the end mark padded out the file comes to 86 records, or
    // 11008 bytes.
    EXPECT_EQ(captured.size() % 128, 0u);
}

// An earlier capture or XMODEM receive leaves its bytes in the CaptureBuffer; a capture after
// it must not carry them into its own file behind the end mark.
TEST_F(CaptureFile, TheLastRecordHoldsNothingOfAnEarlierTransfer) {
    command(ctrl_f3, "FIRST.TXT\r");
    // 200 bytes fill one record and put 72 in the next, so stale bytes would show up as q behind
    // the short text of the second capture.
    term.receive("\n" + std::string(200, 'q'));
    command(ctrl_f3, "");
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\nab");
    command(ctrl_f3, "");
    EXPECT_EQ(file(capture_file), record("ab\x1A"));
}

TEST_F(CaptureFile, SubFromTheHostEndsTheCaptureAfterItself) {
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\nab\x1A");
    EXPECT_EQ(term.t.transfer.capture_active, 0);
    // The host's SUB is stored as data and the capture then adds its own end mark, without any
    // second Ctrl-F3.
    EXPECT_EQ(file(capture_file), record("ab\x1A\x1A"));
    EXPECT_EQ(term.sent(), "") << "a capture the host ended gets no EM";
}

TEST_F(CaptureFile, SubBeforeAnyLineStartGivesARecordStartingWithSub) {
    command(ctrl_f3, "CAP.TXT\r");
    // No line feed has come, so ab is dropped, yet the SUB still ends the capture.
    term.receive("ab\x1A");
    EXPECT_EQ(file(capture_file), record("\x1A"));
}

TEST_F(CaptureFile, AHostRequestedCaptureStoppedByTheUserGetsEm) {
    // Typed ahead, because the name is asked for while receive() is working through the host's
    // sequence.
    term.platform.keys.type("CAP.TXT\r");
    term.receive("\033[?21h\r\nsome");
    ASSERT_EQ(term.t.transfer.capture_active, 1);
    // The same sequence arriving during the capture ends it. Its six bytes are stored before it
    // takes effect, so they stand in the expected file.
    term.receive("\033[?21h");
    EXPECT_EQ(term.t.transfer.capture_active, 0);
    // EM (0x19) tells the host that the capture it asked for is over.
    EXPECT_EQ(term.sent(), "\x19");
    EXPECT_EQ(file(capture_file), record("some\033[?21h\x1A"));
}

TEST_F(CaptureFile, AFullDiskEndsTheCaptureKeepingWhatWasWritten) {
    // Room for one 128-byte record but not for two: the first leaves 72 bytes free and the second
    // is refused.
    term.platform.disk.drives['C'].free_bytes = 200;
    term.platform.keys.type("CAP.TXT\r");
    term.receive("\033[?21h\r\n" + std::string(300, 'y'));
    EXPECT_EQ(term.t.transfer.capture_active, 0);
    // No SUB follows, since the end mark would need another record and the disk has no room for
    // it.
    EXPECT_EQ(file(capture_file), Bytes(128, 'y'));
    EXPECT_EQ(term.platform.disk.open_count(), 0);
    EXPECT_NE(screen().find("\nDisk full. Receive terminated"), std::string::npos);
    // Held in a variable so that begin and end below belong to the same string.
    const std::string sent = term.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x19'), 1) << "EM to the host that asked";
    EXPECT_EQ(status_row().substr(45, 3), "   ");
}

// A run only notes the full disk; the next byte taken alone ends the capture.
TEST_F(CaptureFile, AFullDiskMetInARunEndsTheCaptureAtTheNextByte) {
    term.platform.com1.holds_back = true;
    term.platform.disk.drives['C'].free_bytes = 200;
    command(ctrl_f3, "CAP.TXT\r");
    // The y's arrive as a run; the carriage return is not printable, so it is taken alone and is
    // the byte that ends the capture.
    term.receive("\n" + std::string(300, 'y') + "\r");
    EXPECT_EQ(term.t.transfer.capture_active, 0);
    EXPECT_EQ(file(capture_file), Bytes(128, 'y'));
    EXPECT_EQ(term.platform.disk.open_count(), 0);
    EXPECT_NE(screen().find("\nDisk full. Receive terminated"), std::string::npos) << screen();
}

// The two settings decide when a refused record becomes known: write_behind delays the write
// itself, holds_back lets a whole run pass before anyone looks.
struct PauseCase {
    const char* what;
    bool write_behind; // records wait on their way, as on a real disk
    bool holds_back;   // a program's line: printable runs reach capture whole
};

class FullDiskAtAPause : public testing::TransferFixture,
                         public ::testing::WithParamInterface<PauseCase> {};

// The input stops right after the record that met the full disk: no next byte comes to say so,
// so the pause of the input must.
TEST_P(FullDiskAtAPause, EndsTheCaptureWithItsMessage) {
    const auto& c = GetParam();
    term.platform.disk.write_behind = c.write_behind;
    term.platform.com1.holds_back = c.holds_back;
    term.platform.disk.drives['C'].free_bytes = 200;
    command(ctrl_f3, "CAP.TXT\r");
    // Exactly two records after the line feed. The first fits in the 200 free bytes, the second
    // does not, and no byte is left over to bring the failure to light.
    term.receive("\n" + std::string(256, 'y')); // ends with the second record
    EXPECT_EQ(term.t.transfer.capture_active, 0) << c.what;
    EXPECT_NE(screen().find("\nDisk full. Receive terminated"), std::string::npos) << screen();
    EXPECT_EQ(status_row().substr(45, 3), "   ") << c.what;
    EXPECT_EQ(file(capture_file), Bytes(128, 'y')) << c.what;
    EXPECT_EQ(term.platform.disk.open_count(), 0) << c.what;
}

// The last row joins both delays: the run ends first, and only afterwards does its record meet the
// full disk.
INSTANTIATE_TEST_SUITE_P(Cases, FullDiskAtAPause,
                         ::testing::ValuesIn(std::vector<PauseCase>{
                             {"a run met the full disk",          false, true },
                             {"a record on its way met it",       true,  false},
                             {"a run's record on its way met it", true,  true },
}),
                         testing::CaseName{});

// No stop command is given. The exception that ends the program must still leave a closed file
// with its last partial record padded.
TEST_F(CaptureFile, QuittingWhileCapturingClosesTheFileWithWhatArrived) {
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\nlast words");
    term.platform.keys.press(ctrl_f8);
    EXPECT_THROW(term.run(), core::ProgramEnd);
    EXPECT_EQ(file(capture_file), record("last words\x1A"));
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

TEST_F(CaptureFile, ASignalWhileCapturingClosesTheFileWithWhatArrived) {
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\nsignalled");
    // Raised before run(), with no key waiting, so the flag alone has to end the program and
    // finish the file.
    term.platform.terminate = true;
    EXPECT_THROW(term.run(), core::ProgramEnd);
    EXPECT_EQ(file(capture_file), record("signalled\x1A"));
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

TEST_F(CaptureFile, ADos1CloseThatFailsAsksForTheDiskette) {
    dos(0);
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\nfloppy");
    // Set after the text has come in, so that it is the closing of the capture that fails, and it
    // fails once.
    term.platform.disk.failing_closes = 1;
    // Here the key needs an answer: the carriage return is the ENTER the message waits for, after
    // which the close is tried again.
    command(ctrl_f3, "\r");
    EXPECT_NE(screen().find("\nInsert diskette with received file. Hit ENTER to continue....\n"),
              std::string::npos)
        << screen();
    EXPECT_EQ(term.platform.disk.open_count(), 0);
    // The failed close costs no data: the record is complete and the file is closed in the end.
    EXPECT_EQ(file(capture_file), record("floppy\x1A"));
}

} // namespace
} // namespace nelmo::transfer
