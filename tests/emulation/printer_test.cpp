/*
 * Checks the printing side of the emulator at two levels: direct calls of functions such as
 * printer_ready, media_copy and print_screen, and byte streams or keys fed through a test
 * terminal. Each test sets the printer count and port status, acts, then compares the bytes that
 * reached the fake printer with the mode flags, the screen row or the bytes sent to the host. The
 * central split is between requests that need a ready printer and those that act regardless. The
 * later tests add time: a busy printer on the platform's test clock shows how long a byte waits
 * and what ends the wait.
 */
#include "emulation/printer.hpp"

#include "core/control_flow.hpp"
#include "emulation/dispatch.hpp"
#include "terminal/local_commands.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::emulation {
namespace {

using platform::CursorPosition;

// None of the bits 0x01, 0x08 and 0x20 is set here, and those are the ones that the cases below
// show make a printer not ready.
constexpr std::uint8_t ready = 0x90;
// The 0x20 bit alone makes this not ready; 0x10 is also part of the ready value, so it does not
// matter to the check.
constexpr std::uint8_t out_of_paper = 0x20 | 0x10;

// Until a test calls install_printer the printer count keeps its default, and the "no printer"
// expectations below rely on that.
struct PrinterFixture : ::testing::Test {
    testing::TestTerminal term;
    // This reference is bound to a part of term, so it must stay declared after term: members are
    // initialised in declaration order.
    EmulatorState& e = term.t.emulator;
    // Tests may later assign status_value directly to make an installed printer fail or recover;
    // the count stays 1 then.
    void install_printer(std::uint8_t status = ready) {
        e.printer_count = 1;
        term.platform.printer_port.status_value = status;
    }
    // A screen with the row number's digit at both ends of every row.
    void number_the_rows() {
        // Digits repeat every ten rows, so rows 3, 13 and 23 all carry '3'; a test that must tell
        // those apart needs the order or the number of lines as well.
        for (int row = 0; row < 24; ++row) {
            const auto digit = static_cast<std::uint8_t>('0' + row % 10);
            term.t.video.cell(0, row, 0).code = digit;
            term.t.video.cell(0, row, 79).code = digit;
        }
    }
    // The expected print of one numbered row: 1 + 78 + 1 cells and then line feed before carriage
    // return, 82 bytes in all. The size checks below count in these 82 bytes.
    static std::string line(char digit) {
        return std::string(1, digit) + std::string(78, ' ') + std::string(1, digit) + "\n\r";
    }
};

struct ReadyCase {
    const char* what;
    Byte printer_count;
    std::uint8_t status;
    bool ready;
};

class PrinterReady : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(PrinterReady, NeedsAPrinterWithoutTimeOutErrorOrPaperOut) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.emulator.printer_count = c.printer_count;
    term.platform.printer_port.status_value = c.status;
    EXPECT_EQ(printer_ready(term.t), c.ready) << c.what;
}

// Taken together the cases fix the mask: 0x91, 0x98 and 0xB0 each add one bit to 0x90 and fail,
// while 0xD6 sets several others and passes. A status of 0x00 is ready too, so no bit is required
// to be set. The count of 3 shows that more printers do not outweigh a bad status.
const ReadyCase printer_ready_cases[] = {
    {"no printer",         0, 0x90, false},
    {"selected",           1, 0x90, true },
    {"busy bit alone",     1, 0x00, true },
    {"other bits ignored", 1, 0xD6, true },
    {"time-out",           1, 0x91, false},
    {"I/O error",          1, 0x98, false},
    {"out of paper",       3, 0xB0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrinterReady, ::testing::ValuesIn(printer_ready_cases),
                         nelmo::testing::CaseName{});

// One request with the two mode flags before and after it. Both flags are listed in each case so
// that a request which changes the wrong mode is caught.
struct MediaCopyCase {
    const char* what;
    bool printer_ready;
    char marker;
    Byte param;
    Byte auto_print_before;
    Byte controller_before;
    Byte auto_print_after;
    Byte controller_after;
};

class MediaCopy : public ::testing::TestWithParam<MediaCopyCase> {};

TEST_P(MediaCopy, SwitchesModesOnlyWithAReadyPrinter) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    auto& e = term.t.emulator;
    e.printer_count = 1;
    term.platform.printer_port.status_value = c.printer_ready ? ready : out_of_paper;
    e.auto_print = c.auto_print_before;
    e.printer_controller = c.controller_before;
    // The marker and the parameter go where the sequence parser would leave them, so media_copy
    // runs without any parsing. A marker of 0 means a sequence without one, and '?' selects the
    // auto print forms.
    e.intermediates[0] = static_cast<Byte>(c.marker);
    e.params[0] = c.param;
    media_copy(term.t, 'i');
    EXPECT_EQ(e.auto_print, c.auto_print_after) << c.what;
    EXPECT_EQ(e.printer_controller, c.controller_after) << c.what;
    // Switching a mode, or refusing to, must not put a byte on the paper itself.
    EXPECT_EQ(term.printed(), "") << c.what;
}

// The ignored cases start with both flags at 1, so a request wrongly taken as "off" would show.
// The refused cases cover both directions: with the printer out of paper, 4 leaves the controller
// flag at 1 just as 5 leaves it at 0.
const MediaCopyCase media_copy_cases[] = {
    {"controller on",               true,  0,   5,   0, 0, 0, 1},
    {"controller off",              true,  0,   4,   0, 1, 0, 0},
    {"auto print on",               true,  '?', 5,   0, 0, 1, 0},
    {"auto print off",              true,  '?', 4,   1, 0, 0, 0},
    {"controller on refused",       false, 0,   5,   0, 0, 0, 0},
    {"controller off refused too",  false, 0,   4,   0, 1, 0, 1},
    {"auto print on refused",       false, '?', 5,   0, 0, 0, 0},
    {"auto print off refused too",  false, '?', 4,   1, 0, 1, 0},
    {"other markers count as none", true,  '=', 5,   0, 0, 0, 1},
    {"6 ignored",                   true,  0,   6,   1, 1, 1, 1},
    {"private 0 ignored",           true,  '?', 0,   1, 1, 1, 1},
    {"private 6 ignored",           true,  '?', 6,   1, 1, 1, 1},
    {"255 ignored",                 true,  0,   255, 1, 1, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, MediaCopy, ::testing::ValuesIn(media_copy_cases),
                         nelmo::testing::CaseName{});

TEST_F(PrinterFixture, MediaCopyWithoutAnyPrinterIsIgnored) {
    // The status is good on purpose: the missing printer alone must cause the refusal.
    term.platform.printer_port.status_value = ready;
    e.params[0] = 5;
    media_copy(term.t, 'i');
    EXPECT_EQ(e.printer_controller, 0);
}

TEST_F(PrinterFixture, MediaCopyPrintsTheScreenAndTheCursorLine) {
    install_printer();
    number_the_rows();
    // Without the form feed the size is exactly 24 rows of 82 bytes, 1968.
    term.t.settings.print_form_feed = 0;
    term.t.video.set_cursor(0, 3, 7);
    e.params[0] = 0;
    media_copy(term.t, 'i');
    EXPECT_EQ(term.printed().size(), 24u * 82u);
    // The fake printer keeps adding to its record, so it is emptied before the second request to
    // leave the cursor line alone in it.
    term.platform.printer_port.printed.clear();
    e.intermediates[0] = '?';
    e.params[0] = 1;
    media_copy(term.t, 'i');
    EXPECT_EQ(term.printed(), line('3'));
}

TEST_F(PrinterFixture, PrintScreenCoversTheScrollingRegionWithoutFullExtent) {
    install_printer();
    number_the_rows();
    term.t.settings.print_extent_full = 0;
    term.t.settings.print_form_feed = 1;
    e.top_margin = 4;
    e.bottom_margin = 9;
    // The cursor is put outside the region, at row 12, to show that printing depends on the
    // margins and that the cursor is back in place afterwards.
    term.t.video.set_cursor(0, 12, 40);
    print_screen(term.t);
    EXPECT_EQ(term.printed(),
              line('4') + line('5') + line('6') + line('7') + line('8') + line('9') + "\f");
    EXPECT_EQ(term.cursor(), (CursorPosition{12, 40}));
}

TEST_F(PrinterFixture, PrintScreenCoversTheCursorLimitsWithFullExtent) {
    number_the_rows();
    term.t.settings.print_extent_full = 1;
    term.t.settings.print_form_feed = 0;
    e.top_margin = 4;
    e.bottom_margin = 9;
    // With full extent the margins no longer bound the print but the cursor limits do. The raised
    // top limit leaves rows 4 to 23, which is 20 lines, although the bottom margin is 9.
    e.top_limit = 4; // origin mode
    print_screen(term.t);
    std::string expected;
    for (int row = 4; row < 24; ++row)
        expected += line(static_cast<char>('0' + row % 10));
    EXPECT_EQ(term.printed(), expected) << "no printer is asked for";
}

TEST_F(PrinterFixture, PrintLineSendsTheCodesTheScreenHolds) {
    // The two codes lie above 0x7F, so a print path that cleared bit 7 or translated graphics back
    // to letters would fail here.
    term.t.video.cell(0, 2, 0).code = 0xC4; // a special-graphics line
    term.t.video.cell(0, 2, 1).code = 0x9C;
    print_line(term.t, 2);
    const std::string printed = term.printed();
    ASSERT_EQ(printed.size(), 82u);
    EXPECT_EQ(static_cast<std::uint8_t>(printed[0]), 0xC4);
    EXPECT_EQ(static_cast<std::uint8_t>(printed[1]), 0x9C);
    EXPECT_EQ(printed.substr(2), std::string(78, ' ') + "\n\r");
}

// The ring flag stands for a host that was already stopped for another reason before the print
// began.
struct FlowCase {
    const char* what;
    Byte auto_xon_xoff;
    Byte ring_xoff_sent;
    const char* sent;
};

class PrintFlowControl : public ::testing::TestWithParam<FlowCase> {};

TEST_P(PrintFlowControl, AsksTheHostToPauseWhileLinesArePrinted) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.auto_xon_xoff = c.auto_xon_xoff;
    term.t.ring.xoff_sent = c.ring_xoff_sent;
    print_cursor_line(term.t);
    EXPECT_EQ(term.sent(), c.sent) << c.what;
    // 82 bytes are one line with its line feed and carriage return; a form feed would make 83.
    EXPECT_EQ(term.printed().size(), 82u) << c.what << ": no form feed after a line";
}

// "\023" is XOFF and "\021" is XON. In the last case the XOFF goes out but the XON is held back,
// because resuming the host is then up to the receive ring.
const FlowCase print_flow_control_cases[] = {
    {"XOFF then XON",                   1, 0, "\023\021"},
    {"nothing without XON XOFF",        0, 0, ""        },
    {"the ring keeps the host stopped", 1, 1, "\023"    },
};

INSTANTIATE_TEST_SUITE_P(Cases, PrintFlowControl, ::testing::ValuesIn(print_flow_control_cases),
                         nelmo::testing::CaseName{});

TEST_F(PrinterFixture, AutoPrintCopiesExceptOnTheStatusRow) {
    auto_print_copy(term.t, 'a');
    EXPECT_EQ(term.printed(), "") << "auto print off";
    e.auto_print = 1;
    // Row 23 is the last text row and is still copied; row 24 is the status row and is not.
    // Together they pin the boundary.
    term.t.video.set_cursor(0, 23, 0);
    auto_print_copy(term.t, 'b');
    term.t.video.set_cursor(0, 24, 0);
    auto_print_copy(term.t, 'c');
    EXPECT_EQ(term.printed(), "b");
}

// The VT52 printer sequences ESC V, W, X, ], ^ and _ as the escape reader dispatches them.
void vt52_final(core::Terminal& t, char final_byte) {
    const auto code = static_cast<std::uint8_t>(final_byte);
    // The table starts at '0', so 'V' (0x56) is entry 0x26, while the handler still receives the
    // full code. Final bytes below 0x30 would index before the table and must not be passed.
    vt52_esc_final_table[code - 0x30](t, code);
}

TEST_F(PrinterFixture, Vt52FormsTurningOffOrPrintingAlwaysAct) {
    install_printer(out_of_paper);
    e.printer_controller = 1;
    e.auto_print = 1;
    // Both modes start on with the printer out of paper, so these two calls succeed only if the
    // forms that turn a mode off skip the ready check.
    vt52_final(term.t, 'X');
    vt52_final(term.t, '_');
    EXPECT_EQ(e.printer_controller, 0);
    EXPECT_EQ(e.auto_print, 0);
    vt52_final(term.t, 'V');
    EXPECT_EQ(term.printed().size(), 82u);
    vt52_final(term.t, ']');
    // The count builds on the line printed before: 82 + 1968 + 1 = 2051, the last byte being the
    // form feed after a screen.
    EXPECT_EQ(term.printed().size(), 82u + 24u * 82u + 1u);
}

TEST_F(PrinterFixture, Vt52FormsTurningOnNeedAReadyPrinter) {
    install_printer(out_of_paper);
    vt52_final(term.t, 'W');
    vt52_final(term.t, '^');
    EXPECT_EQ(e.printer_controller, 0);
    EXPECT_EQ(e.auto_print, 0);
    // The same two sequences are repeated with nothing but the status changed, which ties the
    // earlier refusal to the status.
    term.platform.printer_port.status_value = ready;
    vt52_final(term.t, 'W');
    vt52_final(term.t, '^');
    EXPECT_EQ(e.printer_controller, 1);
    EXPECT_EQ(e.auto_print, 1);
}

TEST_F(PrinterFixture, LocalKeysForPrinterController) {
    printer_controller_on(term.t);
    EXPECT_EQ(e.printer_controller, 0) << "no printer";
    install_printer();
    printer_controller_on(term.t);
    EXPECT_EQ(e.printer_controller, 1);
    term.platform.printer_port.status_value = out_of_paper;
    printer_controller_off(term.t);
    EXPECT_EQ(e.printer_controller, 0) << "turning off needs no ready printer";
}

TEST_F(PrinterFixture, ToggleAutoPrint) {
    toggle_auto_print(term.t);
    EXPECT_EQ(e.auto_print, 0) << "no printer: nothing";
    install_printer();
    toggle_auto_print(term.t);
    EXPECT_EQ(e.auto_print, 1);
    toggle_auto_print(term.t);
    EXPECT_EQ(e.auto_print, 0);
    // Auto print has to be on again before the printer fails, so that the next toggle tests
    // turning off and the one after it tests turning on.
    toggle_auto_print(term.t);
    term.platform.printer_port.status_value = out_of_paper;
    toggle_auto_print(term.t);
    EXPECT_EQ(e.auto_print, 0) << "a printer gone off line cannot hold auto print on";
    toggle_auto_print(term.t);
    EXPECT_EQ(e.auto_print, 0) << "but it cannot turn it on";
}

TEST_F(PrinterFixture, PrinterOutHandsBytesToThePlatformPrinter) {
    printer_out(term.t, 0x00);
    printer_out(term.t, 0xFF);
    // The explicit length is needed because the text begins with a zero byte, which would
    // otherwise end it at once.
    EXPECT_EQ(term.printed(), std::string("\000\377", 2));
    term.platform.printer_port.status_value = 0x29;
    // The status comes back unfiltered, with the three bits that printer_ready looks at still set.
    EXPECT_EQ(printer_status(term.t), 0x29);
}

} // namespace
} // namespace nelmo::emulation

namespace nelmo::emulation {
namespace {

// Kept apart from PrinterFixture so that tests driven by received bytes form a suite of their own;
// it adds no state.
struct PrinterFromHost : PrinterFixture {};

TEST_F(PrinterFromHost, ControllerModeWithoutPrinterIsIgnored) {
    term.receive("\033[5iABC");
    EXPECT_EQ(term.trimmed_row(0), "ABC");
    EXPECT_EQ(term.printed(), "");
}

TEST_F(PrinterFromHost, ControllerModeSendsTextToThePrinterInstead) {
    install_printer();
    // The text and its line ends go to the printer and leave the screen cursor at the origin, so D
    // lands in row 0, column 0 and the cursor ends one column further.
    term.receive("\033[5iABC\r\n\033[4iD");
    EXPECT_EQ(term.printed(), "ABC\r\n");
    EXPECT_EQ(term.trimmed_row(0), "D");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 1}));
}

TEST_F(PrinterFromHost, ControllerModeStillActsOnSequencesAndFormFeedPrintsAsLineFeed) {
    install_printer();
    // The erase sequence is carried out rather than printed, which is why "old" disappears. Of the
    // two controls, the form feed reaches the printer as a line feed and BEL goes through
    // unchanged.
    term.receive("old\033[5i\033[2J\f\007");
    EXPECT_EQ(term.trimmed_row(0), "");
    EXPECT_EQ(term.printed(), "\n\007");
    EXPECT_EQ(term.platform.beeps, 0) << "BEL goes to the printer";
}

TEST_F(PrinterFromHost, AutoPrintCopiesBytesAsTheyAreShownUntranslated) {
    install_printer();
    // The q is received under the special graphics set: the printer gets the byte itself while the
    // cell gets 0xC4. The x comes after the mode has ended and so is missing from the print.
    term.receive("\033[?5iAB\r\n\033(0q\033[?4ix");
    EXPECT_EQ(term.printed(), "AB\r\nq");
    EXPECT_EQ(term.trimmed_row(0), "AB");
    EXPECT_EQ(term.cell(1, 0).code, 0xC4);
}

TEST_F(PrinterFromHost, TurningOffIsIgnoredWhileThePrinterIsOutOfPaper) {
    install_printer();
    term.receive("\033[5i");
    term.platform.printer_port.status_value = out_of_paper;
    // The refused request leaves the controller on, so A still goes to the printer and not to the
    // screen.
    term.receive("\033[4iA");
    EXPECT_EQ(e.printer_controller, 1);
    EXPECT_EQ(term.printed(), "A");
    // The first sequence switches to VT52 mode, without which ESC X would not be the printer
    // command.
    term.receive("\033[?2l\033XB");
    EXPECT_EQ(e.printer_controller, 0) << "the VT52 form always acts";
    EXPECT_EQ(term.trimmed_row(0), "B");
}

struct GoneCase {
    const char* what;
    const char* on;  // the request that turns the mode on
    const char* off; // the one that turns it off again
};

// The fixture already brings the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second copy of that base.
class PrinterGone : public PrinterFixture, public ::testing::WithParamInterface<GoneCase> {};

// A printer that reports an I/O error has gone for good (a printer command that ended): the
// host's request to end a mode still acts, so its later text is shown again.
TEST_P(PrinterGone, TheHostStillEndsTheMode) {
    const auto& c = GetParam();
    install_printer();
    term.receive(c.on);
    term.platform.printer_port.status_value = platform::printer_io_error;
    // With auto print "lost" is on the screen too, whereas with the controller it is not. The
    // carriage return and a word of the same four letters make row 0 read alike in both cases.
    term.receive(std::string("lost") + c.off + "\rDONE");
    EXPECT_EQ(e.printer_controller, 0) << c.what;
    EXPECT_EQ(e.auto_print, 0) << c.what;
    EXPECT_EQ(term.trimmed_row(0), "DONE") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterGone,
                         ::testing::ValuesIn(std::vector<GoneCase>{
                             {"printer controller mode", "\033[5i",  "\033[4i" },
                             {"auto print",              "\033[?5i", "\033[?4i"},
}),
                         nelmo::testing::CaseName{});

TEST_F(PrinterFromHost, PrintScreenOfTheRegion) {
    install_printer();
    term.t.settings.print_extent_full = 0;
    // Rows in the sequences count from 1, so 5;10 are rows 4 to 9 here. The cursor is then moved
    // out of the region, and the last sequence, without a parameter, prints.
    term.receive("\033[5;10r\033[5;1Hfirst\033[10;1Hlast\033[2;2H\033[i");
    const std::string printed = term.printed();
    ASSERT_EQ(printed.size(), 6u * 82u + 1u);
    EXPECT_EQ(printed.substr(0, 5), "first");
    // Row 9 is the sixth line printed, so it starts at 5 * 82 = 410.
    EXPECT_EQ(printed.substr(5 * 82, 4), "last");
    EXPECT_EQ(printed.back(), '\f');
    // One XOFF and one XON enclose the whole screen, not each line.
    EXPECT_EQ(term.sent(), "\023\021");
    EXPECT_EQ(term.cursor(), (CursorPosition{1, 1}));
}

// A printer that takes nothing: each byte waits at most the printer time-out, with the quit
// key and signals honoured meanwhile; after a time-out the status says so and printing stops.
struct BusyPrinter : PrinterFixture {
    static constexpr auto timeout = std::chrono::seconds(10);
    platform::VirtualPrinter& printer = term.platform.printer_port;
    // Taken when the fixture is built; elapsed() measures from here, so the whole test shares one
    // clock origin.
    platform::TimePoint start = term.platform.time.now();
    platform::Duration elapsed() { return term.platform.time.now() - start; }
    void printer_takes_nothing() { printer.busy_until = platform::TimePoint::max(); }
    std::string printer_status_report() {
        // Earlier output to the host is dropped first, so that the answer stands alone. In the
        // answers "\033[?10n" means ready and "\033[?11n" not ready.
        term.clear_sent();
        term.receive("\033[?15n");
        return term.sent();
    }
};

TEST_F(BusyPrinter, ASlowPrinterLosesNothing) {
    install_printer();
    term.receive("\033[5i");
    printer.busy_until = start + std::chrono::seconds(3);
    term.receive("AB\033[4iC");
    EXPECT_EQ(term.printed(), "AB");
    // The wait is exactly the three seconds that the printer was busy; B then finds it free and
    // adds nothing.
    EXPECT_EQ(elapsed(), std::chrono::seconds(3)) << "A waited until the printer took it";
    EXPECT_EQ(term.trimmed_row(0), "C");
    EXPECT_EQ(printer_status_report(), "\033[?10n");
}

TEST_F(BusyPrinter, AfterTheTimeOutBytesAreLostAtOnceAndTheStatusSaysNotReady) {
    install_printer();
    term.receive("\033[5i");
    printer_takes_nothing();
    term.receive("ABC");
    // A uses up the full ten seconds and is lost; B and C are dropped without waiting, or the
    // total would be thirty.
    EXPECT_EQ(elapsed(), timeout) << "only the first byte waits";
    EXPECT_EQ(term.printed(), "");
    EXPECT_EQ(printer_status_report(), "\033[?11n");
    term.receive("\033[4i\033[?5i");
    EXPECT_EQ(e.printer_controller, 1) << "media copy is refused while not ready";
    EXPECT_EQ(e.auto_print, 0);
    // This local key does not go through the ready check that refused the host's request just
    // before.
    term.press(platform::scan::alt_d);
    EXPECT_EQ(e.printer_controller, 0) << "the key still ends it";
    EXPECT_EQ(elapsed(), timeout);

    // An empty time point lies in the past, so the printer accepts bytes again and the not-ready
    // state ends without a reset.
    printer.busy_until = {};
    EXPECT_EQ(printer_status_report(), "\033[?10n") << "ready once it takes bytes again";
    term.receive("\033[5iD");
    EXPECT_EQ(term.printed(), "D");
}

TEST_F(BusyPrinter, TheQuitKeyEndsTheWait) {
    install_printer();
    term.receive("\033[5i");
    printer_takes_nothing();
    const auto typed = start + std::chrono::milliseconds(1300);
    term.platform.keys.schedule(typed, core::quit_key);
    EXPECT_THROW(term.receive("A"), core::ProgramEnd);
    // The wait has to notice the key soon after 1300 ms, long before the ten seconds are over; 200
    // ms is the slack allowed for polling.
    EXPECT_LT(term.platform.time.now() - typed, std::chrono::milliseconds(200));
    EXPECT_EQ(term.platform.exit_text, "NELMO Terminated...\n");
}

TEST_F(BusyPrinter, ASignalEndsTheWait) {
    install_printer();
    term.receive("\033[5i");
    printer_takes_nothing();
    // The flag is set before the byte arrives, so the wait has to end almost as soon as it starts.
    term.platform.terminate = true;
    EXPECT_THROW(term.receive("A"), core::ProgramEnd);
    EXPECT_LT(elapsed(), std::chrono::milliseconds(200));
}

TEST_F(PrinterFromHost, Vt52PrintingSequences) {
    term.receive("\033[?2lline\033V");
    EXPECT_EQ(term.printed().substr(0, 4), "line") << "printing needs no ready printer";
    install_printer();
    term.platform.printer_port.printed.clear();
    // The 1 goes to the printer alone, the 2 to both printer and screen, and the 3 to the screen
    // alone, which gives "12" on paper and "line23" in the row.
    term.receive("\033W1\033X\033^2\033_3");
    EXPECT_EQ(term.printed(), "12");
    EXPECT_EQ(term.trimmed_row(0), "line23");
}

} // namespace
} // namespace nelmo::emulation
