/*
 * Runs the dialog that asks for a file name, opened by Ctrl-F3, Ctrl-F4 or a host sequence, and
 * checks what it leaves: screen and status rows, bytes sent to the host, transfer flags, printer
 * output and files on the virtual disk. The DOS version, existing files and disk failures are set
 * before the dialog runs. The answers are queued before it too, so a typed string has to hold a
 * reply for each prompt the run should get past.
 */
#include "tests/support/case_name.hpp"
#include "tests/transfer/transfer_fixture.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using namespace platform::scan;
using testing::Bytes;
using testing::bytes_of;

using Dialog = testing::TransferFixture;

// A dos_major of 0 selects the DOS 1 form: no backslash after the drive, no free space line and no
// [path] in the syntax. A newline at the start of the expected text is an empty top row.
struct PromptCase {
    const char* what;
    std::uint8_t dos_major;
    std::uint8_t command;
    const char* screen;
};

class DialogPrompt : public testing::TransferFixture,
                     public ::testing::WithParamInterface<PromptCase> {};

// The Enter alone cancels; what stands on the screen is the dialog as it asked.
TEST_P(DialogPrompt, ShowsTheDirectoryFreeSpaceAndTheSyntaxOfTheGeneration) {
    const auto& c = GetParam();
    dos(c.dos_major);
    command(c.command, "\r");
    EXPECT_EQ(screen(), c.screen) << c.what;
    // The LOCAL label shown while the dialog waits pads to the same 13 characters, so this prefix
    // proves that ON LINE was put back.
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0") << c.what;
    EXPECT_EQ(term.sent(), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogPrompt,
    ::testing::ValuesIn(std::vector<PromptCase>{
        {"receive",             3, ctrl_f3,
         "\nCurrent default directory is\n>c:\\\nDrive c: 1048576  bytes free\n\n"
         "Enter Name of the PC File to Receive\n[d:][path][filename[.ext]][={x,c}]\n"
         "(Hit ENTER to cancel download and return to emulator)\n"},
        {"transmit",            3, ctrl_f4,
         "\nCurrent default directory is\n>c:\\\nDrive c: 1048576  bytes free\n\n"
         "Enter Name of the PC File to Transmit\n[d:][path][filename[.ext]][={x,c}]\n"
         "(Hit ENTER to cancel upload and return to emulator)\n"  },
        {"receive under DOS 1", 0, ctrl_f3,
         "\nCurrent default directory is\n>c:\n\n"
         "Enter Name of the PC File to Receive\n[d:][filename[.ext]][={x,c}]\n"
         "(Hit ENTER to cancel download and return to emulator)\n"},
}),
    testing::CaseName{});

// mode_letter is compared just when xmodem_selected is 1; its 0 in the other rows is a filler.
struct OptionCase {
    const char* what;
    const char* typed;
    std::uint8_t xmodem_selected;
    std::uint8_t mode_letter;
    const char* created; // nothing when the name could not be created
};

class ReceiveOption : public testing::TransferFixture,
                      public ::testing::WithParamInterface<OptionCase> {};

// The place of the equals sign decides. In REPORT.TXT=c it is next to last, so =c is cut off, c
// becomes the mode letter and C:\REPORT.TXT is created. In REPORT.TXT= it is last and in
// REPORT.TXT=xy third from last, so it stays in the name and the create fails.
TEST_P(ReceiveOption, EqualsNextToLastSelectsXmodemWithTheLetterAfterIt) {
    const auto& c = GetParam();
    command(ctrl_f3, c.typed);
    EXPECT_EQ(term.t.transfer.xmodem_selected, c.xmodem_selected) << c.what;
    if (c.xmodem_selected == 1) {
        EXPECT_EQ(term.t.transfer.mode_letter, c.mode_letter) << c.what;
    }
    if (c.created != nullptr) {
        EXPECT_TRUE(has_file(c.created)) << c.what;
        // Choosing XMODEM creates the file but must not start a text capture as well, so the two
        // flags are opposites here.
        EXPECT_EQ(term.t.transfer.capture_active, c.xmodem_selected == 1 ? 0 : 1) << c.what;
    } else {
        EXPECT_NE(screen().find("\nNot enough directory space. Receive terminated\n"),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(term.t.transfer.capture_active, 0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveOption,
                         ::testing::ValuesIn(std::vector<OptionCase>{
                             {"plain name captures",             "REPORT.TXT\r",    0, 0,   R"(C:\REPORT.TXT)"},
                             {"c is CRC",                        "REPORT.TXT=c\r",  1, 'c', R"(C:\REPORT.TXT)"},
                             {"x is checksum",                   "report.txt=x\r",  1, 'x', R"(C:\REPORT.TXT)"},
                             {"any other letter too",            "REPORT.TXT=k\r",  1, 'k', R"(C:\REPORT.TXT)"},
                             {"equals last is part of the name", "REPORT.TXT=\r",   0, 0,   nullptr           },
                             {"equals earlier is too",           "REPORT.TXT=xy\r", 0, 0,   nullptr           },
                             {"a directory cannot be created",   "c:\\\r",          0, 0,   nullptr           },
}),
                         testing::CaseName{});

struct OverwriteCase {
    const char* what;
    const char* answer;
    bool overwritten;
};

class Overwrite : public testing::TransferFixture,
                  public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrite, AnExistingFileIsReplacedOnlyAfterYes) {
    const auto& c = GetParam();
    // file() adds the entry to the disk's table, so the file exists before the dialog looks for
    // it. The key is the full path, though the user types just LOG.TXT.
    file(R"(C:\LOG.TXT)") = bytes_of("old");
    command(ctrl_f3, std::string("LOG.TXT\r") + c.answer);
    const std::string question =
        "LOG.TXT\nFile already exists. Do you want to overwrite it? (y or n)  :";
    EXPECT_NE(screen().find(question), std::string::npos) << c.what;
    // No host bytes arrive in this test, so a replaced file is empty.
    EXPECT_EQ(file(R"(C:\LOG.TXT)"), c.overwritten ? Bytes{} : bytes_of("old")) << c.what;
    EXPECT_EQ(term.t.transfer.capture_active, c.overwritten ? 1 : 0) << c.what;
    EXPECT_EQ(screen().find("File is being overwritten") != std::string::npos, c.overwritten)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Overwrite,
                         ::testing::ValuesIn(std::vector<OverwriteCase>{
                             {"y replaces",        "y\r", true },
                             {"Y replaces",        "Y\r", true },
                             {"n keeps",           "n\r", false},
                             {"Enter alone keeps", "\r",  false},
}),
                         testing::CaseName{});

TEST_F(Dialog, AHostRequestedReceiveCancelledByEnterGetsEm) {
    // The Enter is queued first because the dialog opens while receive() handles the host's
    // sequence.
    term.platform.keys.type("\r");
    term.receive("\033[?21h");
    EXPECT_EQ(term.sent(), "\x19");
    EXPECT_EQ(term.t.transfer.host_requested_receive, 0);
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0");
}

TEST_F(Dialog, AHostRequestedSendCancelledByEnterGetsEm) {
    term.platform.keys.type("\r");
    term.receive("\033[?22h");
    EXPECT_EQ(term.sent(), "\x19");
    EXPECT_EQ(term.t.transfer.host_requested_send, 0);
}

TEST_F(Dialog, AFileNotFoundToSendAsksAgainWithoutANewLocalLabel) {
    // The first CR ends the name that is not found; the second is a bare Enter at the repeated
    // prompt, which cancels it and lets the run finish.
    command(ctrl_f4, "NONE.TXT\r\r");
    const std::string text = screen();
    // The repeated dialog follows the error on the very next row, without the empty row that
    // stands above a first prompt.
    const auto missing =
        text.find("NONE.TXT\nFile not found as specified\nCurrent default directory is");
    EXPECT_NE(missing, std::string::npos) << text;
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0");
}

TEST_F(Dialog, ADos1NameInABadFormatAsksAgain) {
    dos(0);
    // One command answers two prompts: *.TXT is refused and brings the dialog back, then GOOD is
    // accepted and starts the capture.
    command(ctrl_f3, "*.TXT\rGOOD\r");
    EXPECT_NE(
        screen().find("*.TXT\nFilename is not in correct format\nCurrent default directory is"),
        std::string::npos)
        << screen();
    EXPECT_TRUE(has_file(R"(C:\GOOD)"));
    EXPECT_EQ(term.t.transfer.capture_active, 1);
}

// The text stands for any failed create; the system's reason follows on the next line.
TEST_F(Dialog, AFailedCreateAddsTheSystemsReason) {
    term.platform.disk.fail_create = true;
    term.platform.disk.create_failure_reason = "Read-only file system";
    command(ctrl_f3, "RO.TXT\r");
    EXPECT_NE(screen().find("\nNot enough directory space. Receive terminated\n"
                            "Read-only file system\n"),
              std::string::npos)
        << screen();
    EXPECT_EQ(term.t.transfer.capture_active, 0);
}

TEST_F(Dialog, AFileThatCannotBeCreatedEndsTheReceiveAndTellsARequestingHost) {
    term.platform.disk.fail_create = true;
    term.platform.keys.type("LOCKED.TXT\r");
    term.receive("\033[?21h");
    EXPECT_NE(screen().find("LOCKED.TXT\n\nNot enough directory space. Receive terminated"),
              std::string::npos)
        << screen();
    EXPECT_EQ(term.sent(), "\x19");
    EXPECT_EQ(term.t.transfer.capture_active, 0);
}

TEST_F(Dialog, TheLocalLabelStandsWhileTheDialogWaits) {
    // No name is queued, so the dialog runs out of input and VirtualStarved leaves run(). That
    // stops the program in the middle of the prompt, where LOCAL can still be read.
    term.platform.keys.press(ctrl_f3);
    EXPECT_THROW(term.run(), platform::VirtualStarved);
    EXPECT_EQ(status_row().substr(0, 13), "LOCAL    V7.0");
}

TEST_F(Dialog, TheNameIsEchoedAndGoesToThePrinterWithItsCr) {
    term.t.emulator.printer_count = 1;
    term.t.emulator.auto_print = 1;
    // The backspace takes back the A, so the name is B.TXT. The newline searched for in front of
    // it shows that no A is left at the start of the row.
    command(ctrl_f3, "A\bB.TXT\r");
    EXPECT_NE(screen().find("\nB.TXT\n"), std::string::npos) << screen();
    EXPECT_NE(term.printed().find("B.TXT\r\n"), std::string::npos);
}

} // namespace
} // namespace nelmo::transfer
