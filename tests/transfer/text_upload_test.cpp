/*
 * Uploads a text file from the virtual disk to the host and checks the bytes that leave the serial
 * port, the screen and that the file is closed again. Ctrl-F4 or a host sequence opens the dialog,
 * the named file goes out with its line ends turned into CR, and an upload started by key ends
 * with the question about a Ctrl-Z. Tests play the host through the port's on_transmit hook, which
 * sees each byte as it is sent and can echo it, hold the line or end the program.
 */
#include "tests/support/case_name.hpp"
#include "tests/transfer/transfer_fixture.hpp"

#include <gtest/gtest.h>

#include "core/control_flow.hpp"

#include <chrono>

namespace nelmo::transfer {
namespace {

using namespace platform::scan;
using namespace std::chrono_literals;
using testing::Bytes;
using testing::bytes_of;

constexpr const char* send_path = R"(C:\SEND.TXT)";

using TextUpload = testing::TransferFixture;

struct UploadCase {
    const char* what;
    std::uint8_t dos_major;
    Bytes file;
    const char* answer; // to the CTRL-Z question
    std::string sent;
};

class Upload : public testing::TransferFixture, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(Upload, SendsTheFilesBytesAsTypedAndAsksForTheCtrlZ) {
    const auto& c = GetParam();
    dos(c.dos_major);
    file(send_path) = c.file;
    // The answer has to be set up before command(), which runs the whole upload. It is given at
    // the first wait without input, and a second such wait throws, so one string must hold all the
    // replies.
    type_when_waiting(c.answer);
    command(ctrl_f4, "SEND.TXT\r");
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    EXPECT_EQ(term.platform.disk.open_count(), 0) << c.what;
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0") << c.what;
}

Bytes long_file() {
    // The b at index 127 is the last byte of the first 128-byte record and the two letters after
    // it make a short second one. Filler up to 256 bytes would show after the final aa.
    Bytes f(130, 'a');
    f[127] = 'b';
    return f;
}

// A CR LF line end split between two records.
Bytes cr_lf_across_records() {
    // 127 letters put the CR at index 127, the end of the first record, and the LF at index 128,
    // the start of the next. The LF is dropped only if the CR is remembered across the read.
    Bytes f(127, 'a');
    f.push_back('\r');
    f.push_back('\n');
    f.push_back('b');
    return f;
}

// A CR LF pair gives one CR and a lone LF gives one too, so an empty line in the input comes out
// as two CRs in a row. The SUB case splits its literal because c and d are hex digits and would
// otherwise join the \x1A escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Upload,
    ::testing::ValuesIn(std::vector<UploadCase>{
        {"CR LF goes out as CR",                  3, bytes_of("one\r\ntwo\r\n"),      "n\r",                  "one\rtwo\r"                  },
        {"LF alone goes out as CR",               3, bytes_of("one\ntwo\n\nend"),     "n\r",                  "one\rtwo\r\rend"             },
        {"a CR ending a record keeps its LF out", 3, cr_lf_across_records(),          "n\r",
         std::string(127,                                                                                                                     'a') + "\rb"},
        {"y sends the Ctrl-Z",                                       3,                     bytes_of("hi"),             "y\r", "hi\x1A"             },
        {"Y too",                                       3,                                  bytes_of("hi"),                          "Y\r", "hi\x1A"},
        {"Enter alone asks again",                                       3,                 bytes_of("hi"),         "\ry\r", "hi\x1A"                            },
        {"SUB ends the file",                                       3,
         bytes_of("ab\x1A"
                  "cd"),
         "n\r",                                                                                      "ab"                                                                                                                              },
        {"no filler after a short record",                                       3,         long_file(), "n\r",    std::string(127,'a') + "baa"},
        {"DOS 1 sends no filler either",                           0,                            bytes_of("short"),                              "n\r",                         "short"                                                                                                            },
        {"empty file",                                3,                                 {},                                                     "n\r",                   ""},
}),
    testing::CaseName{});

// The host echoes every byte it gets.
void echo_host(testing::TestTerminal& term) {
    term.platform.com1.on_transmit = [&term](std::uint8_t byte) {
        term.platform.com1.inject_byte(byte);
    };
}

TEST_F(TextUpload, TheUploadShowsTheHostsEchoAndReportsStartAndEnd) {
    file(send_path) = bytes_of("ab");
    echo_host(term);
    type_when_waiting("n\r");
    command(ctrl_f4, "SEND.TXT\r");
    const std::string text = screen();
    EXPECT_NE(text.find("SEND.TXT\nTransmission Started\nab\n"
                        "Should a CTRL-Z be transmitted? (y or n)  : n\n"),
              std::string::npos)
        << text;
}

TEST_F(TextUpload, AReadErrorEndsTheFileAsItsEndWould) {
    file(send_path) = bytes_of("unreadable");
    term.platform.disk.fail_read = true;
    type_when_waiting("y\r");
    command(ctrl_f4, "SEND.TXT\r");
    // No file byte gets out, yet the question is still asked and the y still sends its Ctrl-Z.
    EXPECT_EQ(term.sent(), "\x1A");
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

TEST_F(TextUpload, ASignalDuringTheUploadEndsTheProgramWithTheFileClosed) {
    file(send_path) = bytes_of("abcdef");
    // The flag is raised while the first byte is being sent, so a is the only one out. ProgramEnd
    // then leaves run() in mid-upload, and the file must still be closed.
    term.platform.com1.on_transmit = [&](std::uint8_t) { term.platform.terminate = true; };
    term.platform.keys.press(ctrl_f4);
    term.platform.keys.type("SEND.TXT\r");
    EXPECT_THROW(term.run(), core::ProgramEnd);
    EXPECT_EQ(term.sent(), "a");
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

TEST_F(TextUpload, AHostRequestedUploadAlwaysEndsWithCtrlZ) {
    file(send_path) = bytes_of("x");
    term.platform.keys.type("SEND.TXT\r");
    term.receive("\033[?22h");
    EXPECT_EQ(term.sent(), "x\x1A");
    EXPECT_EQ(term.t.transfer.host_requested_send, 0);
    // The host cannot answer a question, so none may appear, and no reply is prepared for one.
    EXPECT_EQ(screen().find("CTRL-Z"), std::string::npos);
}

TEST_F(TextUpload, CtrlYCancelsTheUploadAtOnce) {
    file(send_path) = bytes_of("abcdef");
    type_when_waiting("n\r");
    // The Ctrl-Y is queued right behind the name, so the running upload finds it after its first
    // byte.
    command(ctrl_f4, "SEND.TXT\r\x19");
    EXPECT_EQ(term.sent(), "a");
    EXPECT_NE(screen().find("\nTransmission Canceled\n"), std::string::npos) << screen();
}

TEST_F(TextUpload, CtrlF4CancelsTheUploadToo) {
    file(send_path) = bytes_of("abcdef");
    term.platform.keys.press(ctrl_f4);
    term.platform.keys.type("SEND.TXT\r");
    // command() presses its key before the text, so a second key after the name has to be queued
    // by hand.
    term.platform.keys.press(ctrl_f4);
    type_when_waiting("n\r");
    term.run();
    EXPECT_EQ(term.sent(), "a");
}

TEST_F(TextUpload, TheHostsXoffHoldsTheUploadUntilItsXon) {
    file(send_path) = bytes_of("abc");
    const auto start = term.platform.time.now();
    term.platform.com1.on_transmit = [&](std::uint8_t byte) {
        // Only the a triggers the hold; without this test b and c would each bring another XOFF.
        // The XON is scheduled five seconds ahead on the virtual clock, so the test does not
        // really wait.
        if (byte != 'a') return;
        term.platform.com1.inject_byte(0x13);
        term.platform.com1.schedule(term.platform.time.now() + 5s, 0x11);
    };
    type_when_waiting("n\r");
    command(ctrl_f4, "SEND.TXT\r");
    EXPECT_EQ(term.sent(), "abc");
    EXPECT_GE(term.platform.time.now() - start, 5s) << "held until the XON came";
    EXPECT_EQ(term.t.flow.xoff_received, 0);
    EXPECT_EQ(term.platform.beeps, 0) << "nothing refused while held";
}

TEST_F(TextUpload, AKeyResumesAnUploadTheHostHolds) {
    file(send_path) = bytes_of("abc");
    term.platform.com1.on_transmit = [&](std::uint8_t byte) {
        if (byte == 'a') term.platform.com1.inject_byte(0x13);
    };
    // No XON is coming, so the held upload runs out of input. The first call types x, which
    // releases it and is not sent itself; the second answers the Ctrl-Z question; a third would
    // throw.
    term.platform.on_starved = [&, step = 0]() mutable {
        if (step++ == 0) {
            term.platform.keys.type("x");
        } else if (step == 2) {
            term.platform.keys.type("n\r");
        } else {
            throw platform::VirtualStarved{};
        }
    };
    command(ctrl_f4, "SEND.TXT\r");
    EXPECT_EQ(term.sent(), "abc");
    EXPECT_EQ(status_row()[41], ' ');
}

TEST_F(TextUpload, WithoutFlowControlTheEchoIsNotShown) {
    term.t.settings.auto_xon_xoff = 0;
    file(send_path) = bytes_of("QZ");
    echo_host(term);
    type_when_waiting("n\r");
    command(ctrl_f4, "SEND.TXT\r");
    EXPECT_EQ(term.sent(), "QZ");
    // QZ stands nowhere in the dialog's own text, so a match could only be the echo.
    EXPECT_EQ(screen().find("QZ"), std::string::npos) << screen();
}

TEST_F(TextUpload, ARunningCaptureKeepsTheEchoOfAnUpload) {
    file(send_path) = bytes_of("up");
    command(ctrl_f3, "CAP.TXT\r");
    term.receive("\n");
    echo_host(term);
    type_when_waiting("n\r");
    command(ctrl_f4, "SEND.TXT\r");
    // No name is supplied because this second Ctrl-F3 ends the running capture instead of opening
    // a dialog.
    command(ctrl_f3, "");
    const auto& captured = file(R"(C:\CAP.TXT)");
    // The \x1A is not from the upload, which was answered with n; it follows the captured text in
    // the file.
    EXPECT_EQ(std::string(captured.begin(), captured.begin() + 3), "up\x1A");
}

} // namespace
} // namespace nelmo::transfer
