// The way out: whatever loop runs and whatever the host sends, the quit key, a signal, and Ctrl-C
// where it ends the program end it within a fifth of a second, and before a backlog the host
// piled up in the line has been worked off.
#include "core/control_flow.hpp"
#include "core/waits.hpp"
#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::terminal {
namespace {

using namespace std::chrono_literals;
namespace scan = platform::scan;

constexpr platform::Key ctrl_c_key{0x03, 0};
// SOH, the byte that opens a 128-byte XMODEM block.
constexpr std::uint8_t soh = 0x01;

// The two keys arrive through the scripted keyboard. A signal bypasses it and raises the
// platform's terminate flag, so a loop that looked at keys alone would miss it.
enum class Ask : std::uint8_t { quit_key, ctrl_c, signal };

// One row of the table. The enter function scripts keys, line bytes and disk state before run() is
// called; the request to leave is then scheduled on top of that script. backlog defaults to false,
// so a row without a flood can leave it out.
struct WayOutCase {
    // Printed with each failed check, so a failure names its row.
    const char* what;
    // Puts the terminal where the user asks to leave: a local loop, or a flood in the line.
    void (*enter)(testing::TestTerminal& term);
    Ask ask;
    // Added to the clock as it stands once enter has returned. With 0ms the request is already due
    // when run() begins; the longer delays give the terminal time to get into the loop under test.
    platform::Duration after; // from the start
    // The host piled up more in the line than the terminal works off before it looks again.
    bool backlog = false;
};

// Joins the given number of copies of piece; zero or a negative count gives an empty string.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

void sequences_only(testing::TestTerminal& term) {
    // ESC [ H only homes the cursor, so 100000 copies make 300000 bytes of work without one
    // printable character. A check for the way out made only when text is printed would never be
    // reached here.
    term.platform.com1.inject(repeated("\033[H", 100000));
}

void bytes_the_line_drops(testing::TestTerminal& term) {
    // The count constructor is needed: a "\0" literal converted to a string would stop at its
    // first NUL and come out empty.
    term.platform.com1.inject(std::string(300000, '\0'));
}

void reports_refused_under_xoff(testing::TestTerminal& term) {
    // XOFF (octal 023) goes first, so the terminal may not transmit when the requests follow. Each
    // copy holds two of them, a cursor position request and a device attributes request, which
    // makes 6000 requests in 21000 bytes, each wanting an answer that cannot be sent.
    term.platform.com1.inject("\023" + repeated("\033[6n\033[c", 3000));
}

// The ring reaches the XOFF threshold while the transmitter never empties.
void xoff_into_a_stuck_transmitter(testing::TestTerminal& term) {
    // Set before the run starts, so the XOFF that the 300 bytes provoke finds no room to leave and
    // the terminal has to wait with it.
    term.platform.com1.stuck = true;
    term.platform.com1.inject(std::string(300, 'x'));
}

void file_dialog(testing::TestTerminal& term) {
    // No name is typed after the key, so the dialog is still waiting for input when the request
    // comes.
    term.platform.keys.press(scan::ctrl_f3);
}

// Past the 65 characters the name line holds, each key is refused with a beep.
void name_typed_past_its_end(testing::TestTerminal& term) {
    term.platform.keys.press(scan::ctrl_f3);
    // The sum keeps the two parts apart: 65 keys fill the line and 100 more are refused, enough
    // beeps to be still under way when the request comes a second later.
    term.platform.keys.type(std::string(65 + 100, 'n'));
}

void set_up(testing::TestTerminal& term) {
    term.platform.keys.press(scan::ctrl_f1);
}

void dialing_directory(testing::TestTerminal& term) {
    term.platform.keys.press(scan::ctrl_f9);
}

void disk_prompt(testing::TestTerminal& term) {
    // The drive must be unready before the name is entered, because it is opening A.DAT that
    // brings up the prompt.
    term.platform.disk.drive_not_ready = 1;
    term.platform.keys.press(scan::ctrl_f3);
    term.platform.keys.type("A.DAT\r");
}

void xmodem_waiting_for_a_block(testing::TestTerminal& term) {
    term.platform.keys.press(scan::ctrl_f3);
    // The suffix after the equals sign makes this an XMODEM receive; a bare name would start a
    // plain text capture. Nothing is put in the line, so the receiver keeps waiting for its first
    // block.
    term.platform.keys.type("OUT.DAT=c\r");
}

// A sender that streams block starts and noise, a byte a millisecond, and is never quiet.
void xmodem_from_a_streaming_sender(testing::TestTerminal& term) {
    xmodem_waiting_for_a_block(term);
    // One byte per millisecond for ten seconds, far beyond the request at 2000ms, so the stream
    // cannot run dry and let the receiver out by itself.
    for (int i = 0; i < 10000; ++i) {
        // SOH falls at i = 0, 133, 266 and so on, with 0x55 between. A block number must be
        // followed by its complement, and 0x55 followed by 0x55 is not such a pair, so no block
        // start leads to a valid block.
        const auto byte = static_cast<std::uint8_t>(i % 133 == 0 ? soh : 0x55);
        // The times count from the clock's epoch, not from now(), so they do not move if the clock
        // has already advanced.
        term.platform.com1.schedule(platform::TimePoint(std::chrono::milliseconds(i)), byte);
    }
}

void upload_held_by_the_host(testing::TestTerminal& term) {
    term.platform.disk.files[R"(C:\IN.TXT)"] = std::vector<std::uint8_t>(20000, 'u');
    // The XOFF is in the line before the upload is asked for, and no XON ever follows, so the
    // 20000 bytes cannot drain and the upload stays held until the request comes.
    term.platform.com1.inject("\023");
    term.platform.keys.press(scan::ctrl_f4);
    term.platform.keys.type("IN.TXT\r");
}

// Empty because the test body builds its own terminal; the class only carries the parameter.
class WayOut : public ::testing::TestWithParam<WayOutCase> {};

// Scripts the situation, schedules the request to leave, then runs the terminal until it throws
// and measures on the fake clock how long that took.
TEST_P(WayOut, EndsTheProgramAtOnce) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    c.enter(term);
    // Read after enter, so that anything enter did to the clock is not counted against the
    // terminal.
    const auto asked = term.platform.time.now() + c.after;
    switch (c.ask) {
    case Ask::quit_key: term.platform.keys.schedule(asked, core::quit_key); break;
    case Ask::ctrl_c: term.platform.keys.schedule(asked, ctrl_c_key); break;
    case Ask::signal:
        // A signal has no key to schedule, so the line's timed callback raises the flag in the
        // middle of the run. The lambda holds term by reference, which is sound because term
        // outlives run().
        term.platform.com1.call_at(asked, [&term] { term.platform.terminate = true; });
        break;
    }
    // The program ends by an exception that unwinds whatever loop is active. A normal return from
    // run() or another exception type fails the test.
    EXPECT_THROW(term.run(), core::ProgramEnd) << c.what;
    // Measured from the request, not from the start: a request at 1000ms must have ended the
    // program before 1200ms.
    EXPECT_LT(term.platform.time.now() - asked, 200ms) << c.what;
    EXPECT_EQ(term.platform.exit_text, "NELMO Terminated...\n") << c.what;
    if (c.backlog) {
        // Time alone would not prove the point, since a fast terminal could drain the flood within
        // the limit. Input still pending shows that it left ahead of the backlog.
        EXPECT_TRUE(term.platform.com1.has_pending_input()) << c.what << ": the backlog was read";
    }
}

// The first six rows are the floods and carry the backlog flag. Ctrl-C is asked only while a file
// name is typed and during an XMODEM receive, because it does not end the program everywhere; the
// quit key is tried in each situation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WayOut,
    ::testing::ValuesIn(std::vector<WayOutCase>{
        {"quit key during escape sequences without text", sequences_only,               Ask::quit_key,                                0ms,                                                                        true},
        {"signal during escape sequences without text",                                               sequences_only,                               Ask::signal,               0ms,                                                true},
        {"quit key during bytes the line drops",                                           bytes_the_line_drops,                                                                       Ask::quit_key,                                                                              0ms,                                           true},
        {"signal during bytes the line drops",                                            bytes_the_line_drops,                                                                    Ask::signal,                                   0ms,                                true},
        {"quit key during beeps for refused reports",                                    reports_refused_under_xoff,Ask::quit_key,
         1000ms,                                           true},
        {"signal during beeps for refused reports",reports_refused_under_xoff,        Ask::signal,                                                                                                                      1000ms,
         true},
        {"quit key while the XOFF waits for the transmitter",       xoff_into_a_stuck_transmitter,
         Ask::quit_key,                                                  500ms},
        {"quit key in the file dialog",                                               file_dialog,                         Ask::quit_key,                                  1000ms                                                                                                                                                                                          },
        {"Ctrl-C during beeps for keys past a full name",                                               name_typed_past_its_end,                                               Ask::ctrl_c,
         1000ms                                                                      },
        {"quit key during beeps for keys past a full name",                                               name_typed_past_its_end,                             Ask::quit_key,
         1000ms},
        {"quit key in SET UP",                                               set_up,                           Ask::quit_key,  1000ms},
        {"quit key in the dialing directory",                                               dialing_directory,                                                        Ask::quit_key,                                                1000ms                                                                                                                                                                                                                                                        },
        {"quit key at the disk prompt",                                               disk_prompt,                                         Ask::quit_key,                      1000ms                                                               },
        {"quit key while XMODEM awaits a block",                                               xmodem_waiting_for_a_block,                                               Ask::quit_key,                                  3000ms},
        {"quit key during a streaming XMODEM sender",                                               xmodem_from_a_streaming_sender,                                      Ask::quit_key,
         2000ms},
        {"Ctrl-C during a streaming XMODEM sender",                                               xmodem_from_a_streaming_sender,                                 Ask::ctrl_c,
         2000ms                                                                                                                                                                                                                          },
        {"quit key while the host holds an upload",                                               upload_held_by_the_host,                                   Ask::quit_key,   1000ms                                                                        },
}),
    testing::CaseName{});

} // namespace
} // namespace nelmo::terminal
