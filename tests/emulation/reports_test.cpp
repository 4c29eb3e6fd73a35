/*
 * Checks the replies the terminal sends to the host: identification, status, cursor position,
 * printer status and the answerback text. The first suites set modes, parameters and markers by
 * hand and call the report functions directly; the later ones send the requests as host bytes, so
 * the parser and the mode switches take part too. Replies are compared as complete strings, and an
 * empty string means that the request must be ignored. Replies bypass the keyboard lock but not an
 * XOFF from the host.
 */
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

// VT52 mode is decided first: its reply is the same for both identities, which matter in ANSI mode
// alone.
TEST_P(Identify, AnswersForTheModeAndIdentity) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.ansi_mode = c.ansi_mode;
    term.t.settings.vt100_identity = c.vt100_identity;
    term.t.emulator.params[0] = 5; // any parameter gets the same reply
    identify(term.t, 'c');
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

const IdentifyCase identify_cases[] = {
    {"VT102",                  1, 0, "\033[?6c"  },
    {"VT100",                  1, 1, "\033[?1;0c"},
    {"VT52",                   0, 0, "\033/Z"    },
    {"VT52 whatever identity", 0, 1, "\033/Z"    },
};

INSTANTIATE_TEST_SUITE_P(Cases, Identify, ::testing::ValuesIn(identify_cases),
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

// Stores the marker and parameter where the parser would leave them, then checks the full reply.
// The cursor is set in every case, though it matters only for position reports.
TEST_P(DeviceStatus, AnswersTheRequestedReport) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.video.set_cursor(0, c.row, c.column);
    term.t.emulator.intermediates[0] = static_cast<Byte>(c.marker);
    term.t.emulator.params[0] = c.param;
    device_status_report(term.t, 'n');
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

// Positions are sent counting from 1 with at least two digits, so row 9, column 39 becomes 10;40
// and home becomes 01;01. The marker ? selects the private reports, where 15 is answered and 5 and
// 6 are not; any other marker, such as >, is treated as if there were none.
const StatusCase device_status_cases[] = {
    {"terminal OK",                 0,   5,   0,  0,  "\033[0n"    },
    {"position at home",            0,   6,   0,  0,  "\033[01;01R"},
    {"position row 9 column 39",    0,   6,   9,  39, "\033[10;40R"},
    {"position at the far corner",  0,   6,   23, 79, "\033[24;80R"},
    {"position row 8 column 9",     0,   6,   8,  9,  "\033[09;10R"},
    {"other markers count as none", '>', 6,   1,  1,  "\033[02;02R"},
    {"0 ignored",                   0,   0,   0,  0,  ""           },
    {"15 without marker ignored",   0,   15,  0,  0,  ""           },
    {"16 ignored",                  0,   16,  0,  0,  ""           },
    {"255 ignored",                 0,   255, 0,  0,  ""           },
    {"private 6 ignored",           '?', 6,   0,  0,  ""           },
    {"private 5 ignored",           '?', 5,   0,  0,  ""           },
    {"private 255 ignored",         '?', 255, 0,  0,  ""           },
    {"private 15 without printer",  '?', 15,  0,  0,  "\033[?13n"  },
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceStatus, ::testing::ValuesIn(device_status_cases),
                         nelmo::testing::CaseName{});

// The cursor stands on the first row of the region. The reply says row 5, counted from the top of
// the screen, and not row 1 as counted from the region's top.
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

// Both inputs are set before the call, as the reply combines them: no printer at all is a
// different answer from a printer that is not ready.
TEST_P(PrinterStatusReport, TellsWhetherThePrinterIsReady) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.emulator.printer_count = c.printer_count;
    term.platform.printer_port.status_value = c.status;
    report_printer_status(term.t);
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

// With a count of 0 the status byte is not considered, so even 0x90 gives 13. Otherwise one of the
// bits 0x01, 0x08 or 0x20 is enough for 11, and 0xD6, which has none of them, gives 10.
const PrinterCase printer_status_report_cases[] = {
    {"no printer",                       0, 0x90, "\033[?13n"},
    {"ready",                            1, 0x90, "\033[?10n"},
    {"busy and other bits do not count", 1, 0xD6, "\033[?10n"},
    {"time-out",                         1, 0x01, "\033[?11n"},
    {"I/O error",                        2, 0x08, "\033[?11n"},
    {"out of paper",                     1, 0x20, "\033[?11n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrinterStatusReport,
                         ::testing::ValuesIn(printer_status_report_cases),
                         nelmo::testing::CaseName{});

// The lock is for typed input. A host that has locked the keyboard still gets its answer, and
// without a beep.
TEST(Reports, GoOutWhileTheKeyboardIsLocked) {
    testing::TestTerminal term;
    term.t.emulator.kbd_locked = 1;
    report_terminal_ok(term.t);
    EXPECT_EQ(term.sent(), "\033[0n");
    EXPECT_EQ(term.platform.beeps, 0);
}

// The reply is not held back until the host sends XON. It is discarded, and its four bytes, ESC,
// [, 0 and n, cost one beep each.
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

// Fills all 20 bytes with dots before copying the case's text, so the bytes behind a short text
// are known. With a dot as delimiter that padding ends the text; with another delimiter it would
// be sent too.
TEST_P(Answerback, SendsTheTextUpToItsDelimiter) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    auto& s = term.t.settings;
    s.answerback_text.fill('.');
    for (std::size_t i = 0; i < c.text.size() && i < 20; ++i)
        s.answerback_text[i] = static_cast<Byte>(c.text[i]);
    s.answerback_delimiter = static_cast<Byte>(c.delimiter);
    // A visible value outside the text, so that reading on into it would add a Z to the reply.
    s.answerback_spare = 'Z';
    send_answerback(term.t, 0x05);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
}

// Sending ends at the first delimiter or after 20 bytes, whichever comes first. In ab/cd/ the
// first slash ends it after two letters; a text of 20 letters without its delimiter is sent whole.
// Control characters in the text get no special treatment.
const AnswerbackCase answerback_cases[] = {
    {"file default sends nothing",   "",                     '.', ""                    },
    {"five letters then delimiter",  "hello",                '.', "hello"               },
    {"stops at the first delimiter", "ab/cd/",               '/', "ab"                  },
    {"twenty letters whole",         "abcdefghijklmnopqrst", '.', "abcdefghijklmnopqrst"},
    {"never beyond twenty bytes",    "abcdefghijklmnopqrst", '/', "abcdefghijklmnopqrst"},
    {"controls are sent",            "\r\n",                 '.', "\r\n"                },
};

INSTANTIATE_TEST_SUITE_P(Cases, Answerback, ::testing::ValuesIn(answerback_cases),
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

// Starts from the default settings, so a case that needs another mode switches to it within its
// own bytes.
TEST_P(ReportsFromHost, AreAnswered) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.receive(c.bytes);
    EXPECT_EQ(term.sent(), c.reply) << c.what;
}

// In the origin mode case the region starts at host row 5, and turning the mode on moves the
// cursor there, hence 05;01. The identification case sends five requests in a row and expects five
// equal replies. In VT52 mode even the ANSI control sequence gets the VT52 reply, until ESC <
// returns to ANSI mode.
const ReportFromHostCase reports_from_host_cases[] = {
    {"position",                         "\033[10;40H\033[6n",               "\033[10;40R"},
    {"position in origin mode",          "\033[5;10r\033[?6h\033[6n",        "\033[05;01R"},
    {"DA forms all alike",               "\033[0c\033[c\033[5c\033Z\033[>c",
     "\033[?6c\033[?6c\033[?6c\033[?6c\033[?6c"                                           },
    {"15 without marker ignored",        "\033[15n",                         ""           },
    {"private 6 ignored",                "\033[?6n",                         ""           },
    {"printer status without printer",   "\033[?15n",                        "\033[?13n"  },
    {"locked keyboard still answered",   "\033[2h\033[5n",                   "\033[0n"    },
    {"VT52 identify",                    "\033[?2l\033Z",                    "\033/Z"     },
    {"control sequence DA in VT52 mode", "\033[?2l\033[c",                   "\033/Z"     },
    {"back in ANSI mode",                "\033[?2l\033<\033[c",              "\033[?6c"   },
    {"answerback default sends nothing", "\005",                             ""           },
};

INSTANTIATE_TEST_SUITE_P(Cases, ReportsFromHost, ::testing::ValuesIn(reports_from_host_cases),
                         nelmo::testing::CaseName{});

// The parameterised suite is registered with the prefix Cases/, so this plain test may share its
// name: gtest sees two suites and does not complain about mixed fixtures.
TEST(ReportsFromHost, EnquirySendsTheAnswerback) {
    testing::TestTerminal term;
    const std::string text = "NELMO*";
    // Overwrites just the first six bytes. The star is the sixth and serves as the delimiter, so
    // whatever follows it does not matter.
    std::copy(text.begin(), text.end(), term.t.settings.answerback_text.begin());
    term.t.settings.answerback_delimiter = '*';
    term.receive("x\005y");
    EXPECT_EQ(term.sent(), "NELMO");
    // The enquiry takes up no cell on the screen: x and y end up side by side.
    EXPECT_EQ(term.trimmed_row(0), "xy");
}

} // namespace
} // namespace nelmo::emulation
