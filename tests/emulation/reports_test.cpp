#include "emulation/reports.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::emulation {
namespace {

struct IdentifyCase {
    const char* what;
    Byte ansi_mode;
    Byte vt100_identity;
    const char* reply;
};

class Identify : public ::testing::TestWithParam<IdentifyCase> {};

TEST_P(Identify, AnswersForTheModeAndIdentity) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.ansi_mode = c.ansi_mode;
    term.t.settings.vt100_identity = c.vt100_identity;
    term.t.emulator.params[0] = 5; // any parameter gets the same reply
    identify(term.t, 'c');
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Identify,
                         ::testing::Values(IdentifyCase{"VT102", 1, 0, "\033[?6c"},
                                           IdentifyCase{"VT100", 1, 1, "\033[?1;0c"},
                                           IdentifyCase{"VT52", 0, 0, "\033/Z"},
                                           IdentifyCase{"VT52 whatever identity", 0, 1, "\033/Z"}),
                         nelmo::testing::CaseName{});

struct StatusCase {
    const char* what;
    char marker;
    Byte param;
    int row;
    int column;
    const char* reply;
};

class DeviceStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DeviceStatus, AnswersTheRequestedReport) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.video.set_cursor(0, c.row, c.column);
    term.t.emulator.intermediates[0] = static_cast<Byte>(c.marker);
    term.t.emulator.params[0] = c.param;
    device_status_report(term.t, 'n');
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceStatus,
    ::testing::Values(StatusCase{"terminal OK", 0, 5, 0, 0, "\033[0n"},
                      StatusCase{"position at home", 0, 6, 0, 0, "\033[01;01R"},
                      StatusCase{"position row 9 column 39", 0, 6, 9, 39, "\033[10;40R"},
                      StatusCase{"position at the far corner", 0, 6, 23, 79, "\033[24;80R"},
                      StatusCase{"position row 8 column 9", 0, 6, 8, 9, "\033[09;10R"},
                      StatusCase{"other markers count as none", '>', 6, 1, 1, "\033[02;02R"},
                      StatusCase{"0 ignored", 0, 0, 0, 0, ""},
                      StatusCase{"15 without marker ignored", 0, 15, 0, 0, ""},
                      StatusCase{"16 ignored", 0, 16, 0, 0, ""},
                      StatusCase{"255 ignored", 0, 255, 0, 0, ""},
                      StatusCase{"private 6 ignored", '?', 6, 0, 0, ""},
                      StatusCase{"private 5 ignored", '?', 5, 0, 0, ""},
                      StatusCase{"private 255 ignored", '?', 255, 0, 0, ""},
                      StatusCase{"private 15 without printer", '?', 15, 0, 0, "\033[?13n"}),
    nelmo::testing::CaseName{});

TEST(CursorPositionReport, CountsFromTheWholeScreenInOriginMode) {
    testing::TestTerminal term;
    term.t.emulator.top_margin = 4;
    term.t.emulator.top_limit = 4;
    term.t.video.set_cursor(0, 4, 0);
    report_cursor_position(term.t);
    EXPECT_EQ(term.sent(), "\033[05;01R");
}

struct PrinterCase {
    const char* what;
    Byte printer_count;
    std::uint8_t status;
    const char* reply;
};

class PrinterStatusReport : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterStatusReport, TellsWhetherThePrinterIsReady) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.emulator.printer_count = c.printer_count;
    term.platform.printer_port.status_value = c.status;
    report_printer_status(term.t);
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterStatusReport,
                         ::testing::Values(PrinterCase{"no printer", 0, 0x90, "\033[?13n"},
                                           PrinterCase{"ready", 1, 0x90, "\033[?10n"},
                                           PrinterCase{"busy and other bits do not count", 1, 0xD6,
                                                       "\033[?10n"},
                                           PrinterCase{"time-out", 1, 0x01, "\033[?11n"},
                                           PrinterCase{"I/O error", 2, 0x08, "\033[?11n"},
                                           PrinterCase{"out of paper", 1, 0x20, "\033[?11n"}),
                         nelmo::testing::CaseName{});

TEST(Reports, GoOutWhileTheKeyboardIsLocked) {
    testing::TestTerminal term;
    term.t.emulator.kbd_locked = 1;
    report_terminal_ok(term.t);
    EXPECT_EQ(term.sent(), "\033[0n");
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST(Reports, AreDroppedWithABeepPerByteWhileTheHostHoldsTheTerminal) {
    testing::TestTerminal term;
    term.t.flow.xoff_received = 1;
    report_terminal_ok(term.t);
    EXPECT_EQ(term.sent(), "");
    EXPECT_EQ(term.platform.beeps, 4);
}

struct AnswerbackCase {
    const char* what;
    std::string text; // padded with '.' to 20 bytes
    char delimiter;
    const char* sent;
};

class Answerback : public ::testing::TestWithParam<AnswerbackCase> {};

TEST_P(Answerback, SendsTheTextUpToItsDelimiter) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    auto& s = term.t.settings;
    s.answerback_text.fill('.');
    for (std::size_t i = 0; i < c.text.size() && i < 20; ++i)
        s.answerback_text[i] = static_cast<Byte>(c.text[i]);
    s.answerback_delimiter = static_cast<Byte>(c.delimiter);
    s.answerback_spare = 'Z';
    send_answerback(term.t, 0x05);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Answerback,
    ::testing::Values(AnswerbackCase{"file default sends nothing", "", '.', ""},
                      AnswerbackCase{"five letters then delimiter", "hello", '.', "hello"},
                      AnswerbackCase{"stops at the first delimiter", "ab/cd/", '/', "ab"},
                      AnswerbackCase{"twenty letters whole", "abcdefghijklmnopqrst", '.',
                                     "abcdefghijklmnopqrst"},
                      AnswerbackCase{"never beyond twenty bytes", "abcdefghijklmnopqrst", '/',
                                     "abcdefghijklmnopqrst"},
                      AnswerbackCase{"controls are sent", "\r\n", '.', "\r\n"}),
    nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::emulation

namespace nelmo::emulation {
namespace {

struct ReportFromHostCase {
    const char* what;
    const char* bytes;
    const char* reply;
};

class ReportsFromHost : public ::testing::TestWithParam<ReportFromHostCase> {};

TEST_P(ReportsFromHost, AreAnswered) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.receive(c.bytes);
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportsFromHost,
    ::testing::Values(
        ReportFromHostCase{"position", "\033[10;40H\033[6n", "\033[10;40R"},
        ReportFromHostCase{"position in origin mode", "\033[5;10r\033[?6h\033[6n", "\033[05;01R"},
        ReportFromHostCase{"DA forms all alike", "\033[0c\033[c\033[5c\033Z\033[>c",
                           "\033[?6c\033[?6c\033[?6c\033[?6c\033[?6c"},
        ReportFromHostCase{"15 without marker ignored", "\033[15n", ""},
        ReportFromHostCase{"private 6 ignored", "\033[?6n", ""},
        ReportFromHostCase{"printer status without printer", "\033[?15n", "\033[?13n"},
        ReportFromHostCase{"locked keyboard still answered", "\033[2h\033[5n", "\033[0n"},
        ReportFromHostCase{"VT52 identify", "\033[?2l\033Z", "\033/Z"},
        ReportFromHostCase{"control sequence DA in VT52 mode", "\033[?2l\033[c", "\033/Z"},
        ReportFromHostCase{"back in ANSI mode", "\033[?2l\033<\033[c", "\033[?6c"},
        ReportFromHostCase{"answerback default sends nothing", "\005", ""}),
    nelmo::testing::CaseName{});

TEST(ReportsFromHost, EnquirySendsTheAnswerback) {
    testing::TestTerminal term;
    const std::string text = "NELMO*";
    std::copy(text.begin(), text.end(), term.t.settings.answerback_text.begin());
    term.t.settings.answerback_delimiter = '*';
    term.receive("x\005y");
    EXPECT_EQ(term.sent(), "NELMO");
    EXPECT_EQ(term.trimmed_row(0), "xy");
}

} // namespace
} // namespace nelmo::emulation
