// Bytes that arrive together are drawn a run at a time, sequences parsed where they lie in the
// ring and the keyboard step skipped while nothing asks for it; bytes that arrive one by one
// are cut into runs of a byte or two and read byte by byte, with every step looking at all. Both
// must leave the same screen, cursor, printer output, beeps and bytes sent, whatever the modes,
// wherever the stream is cut.
#include "emulation/parser.hpp"
#include "serial/serial_port.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::core {
namespace {

struct Outcome {
    std::vector<std::vector<platform::Cell>> rows; // the terminal's 24 rows
    platform::CursorPosition cursor;
    std::string printed;
    std::string sent;
    int beeps = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Row 24, the status row, is left out by the "- 1", so the comparison covers rows 0 to 23.
Outcome outcome_of(const testing::TestTerminal& term) {
    Outcome o;
    for (int r = 0; r < platform::screen_rows - 1; ++r) {
        const auto& row = term.t.video.row(0, r);
        o.rows.emplace_back(row.begin(), row.end());
    }
    o.cursor = term.cursor();
    o.printed = term.printed();
    o.sent = term.sent();
    o.beeps = term.platform.beeps;
    return o;
}

struct Settings {
    std::uint8_t wraparound = 1;
    std::uint8_t eight_bit_display = 0;
    std::uint8_t pass_nul_del = 0;
    bool printer = false;
    bool show_esc = false;
    std::uint8_t ansi_mode = 1;
    std::uint8_t new_line = 0;
    bool holds_back = true; // a program on a pseudo-terminal; false: the XOFF threshold counts
};

void apply(testing::TestTerminal& term, const Settings& s) {
    term.platform.com1.holds_back = s.holds_back;
    term.t.settings.wraparound = s.wraparound;
    term.t.settings.eight_bit_display = s.eight_bit_display;
    term.t.settings.ansi_mode = s.ansi_mode;
    term.t.settings.new_line = s.new_line;
    term.t.port.pass_nul_del = s.pass_nul_del;
    if (s.printer) term.t.emulator.printer_count = 1;
    if (s.show_esc) emulation::toggle_show_esc_mode(term.t);
}

// The line falls quiet for a second between the pieces of a stream.
using Pieces = std::vector<std::string>;

// All of each piece in the line at once: the ring fills and printable bytes go in runs.
Outcome together(const Settings& s, const Pieces& pieces) {
    testing::TestTerminal term;
    apply(term, s);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) term.platform.time.advance(std::chrono::seconds(1));
        term.receive(pieces[i]);
    }
    return outcome_of(term);
}

Outcome together(const Settings& s, const std::string& stream) {
    return together(s, Pieces{stream});
}

// One byte at a time, each when the terminal asks for more: the ring never fills, so runs are
// cut after every byte, sequences are read byte by byte, and the keyboard step looks at
// everything every time.
Outcome one_by_one(const Settings& s, const Pieces& pieces) {
    testing::TestTerminal term;
    term.platform.attention().keep_raised();
    apply(term, s);
    platform::OneByOneFeed feed(term.platform);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) feed.add_pause();
        for (const char c : pieces[i])
            feed.add_byte(static_cast<std::uint8_t>(c));
    }
    feed.play([&term] { term.run(); });
    return outcome_of(term);
}

Outcome one_by_one(const Settings& s, const std::string& stream) {
    return one_by_one(s, Pieces{stream});
}

std::string lines(int count, int length) {
    std::string s;
    for (int n = 0; n < count; ++n) {
        for (int i = 0; i < length; ++i)
            s += static_cast<char>('a' + (n + i) % 26);
        s += "\r\n";
    }
    return s;
}

struct RunCase {
    const char* what;
    Settings settings;
    std::string stream;
};

class Runs : public ::testing::TestWithParam<RunCase> {};

// The two terminals are checked against each other, not against a fixed screen. A fault that both
// paths share passes here and has to be caught by tests with literal expectations.
TEST_P(Runs, DrawTheSameAsOneCharacterAtATime) {
    const auto& c = GetParam();
    const Outcome fast = together(c.settings, c.stream);
    const Outcome slow = one_by_one(c.settings, c.stream);
    EXPECT_EQ(fast.rows, slow.rows) << c.what;
    EXPECT_EQ(fast.cursor, slow.cursor) << c.what;
    EXPECT_EQ(fast.printed, slow.printed) << c.what;
    EXPECT_EQ(fast.sent, slow.sent) << c.what;
    EXPECT_EQ(fast.beeps, slow.beeps) << c.what;
    EXPECT_NE(fast.rows, Outcome{}.rows) << "the case draws something";
}

constexpr Settings plain{};
constexpr Settings no_wrap{.wraparound = 0};
constexpr Settings pass_nul_del{.pass_nul_del = 1};
constexpr Settings eight_bit{.eight_bit_display = 1};
constexpr Settings with_printer{.printer = true};
constexpr Settings show_esc{.show_esc = true};
constexpr Settings vt52_mode{.ansi_mode = 0};

const std::string scrolling = lines(40, 77);
const std::string wrapping = lines(30, 170);
const std::string overlong = lines(5, 200);
const std::string full_rows = lines(26, 80);
const std::string mid_row = "\033[5;40Habcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP";
const std::string insert = "0123456789ABCDEF\r\033[4hinserted text\033[4lover";
const std::string renditions = "plain \033[1;7mbold reverse\033[0m plain \033[5mblink\033[m end";
const std::string sets = "\033(Aprice #12\033(0lqqqk xyz\033(B back #";
const std::string shifts = "\033)0text \016lqqk\017 text \016x\017x";
const std::string controls = "tab\there\bX bell\007 cr\rCR vt\013ff\014";
const std::string del_and_nul = std::string("del\x7f"
                                            "after\x7fnul") +
                                '\0' + "end";
const std::string high_bytes = "box \xb1\xb2\xdb and \x9b"
                               "2J text";
const std::string stripped = "stripped \xe1\xe2\xe3 \x9b"
                             "1mbold";
const std::string auto_print = "\033[?5iprinted while shown\r\nline two\033[?4i not printed";
const std::string controller = "shown \033[5ihidden text\r\n\033[4i shown again";
const std::string shown_sequences = "\033[2Jvisible \033[1msequence";
const std::string region = "\033[5;10r\033[10;1H" + lines(12, 60) + "\033[r";
const std::string reports = "abc\033[6ndef\005ghi\033[cjkl";
const std::string origin = "\033[?6h\033[3;20r\033[1;1Htop of region\033[20;70Hnear its end";
const std::string sequences =
    "\033[3;10Hat\033[1:2Hsub\033[1\r5Hcr\033[300C>\033[2\030Jcan\033[;5Hsemi"
    "\033[7;1H\033[1;5;1;5;1;5;1;5;1;5;1;5;1;5;0;0;7mmany\033[\xb1\xb2"
    "1mhigh"
    "\033[9;1Hinsert here\033[9;3H\033[2@\033[9;8H\033[3P\033[8;1H\033[2L\033[1M"
    "\033[?7l\033[20;70Hno wrap at the end\033[?7h\033[21;75Hwraps to the next";
const std::string status_row = "\033[24;1H" + lines(3, 90);
const std::string erases = lines(14, 70) +
                           "\033[2;5H\033[1J\033[4;10H\033[K\033[5;10H\033[0K\033[6;10H\033[1K"
                           "\033[7;10H\033[2K\033[12;20H\033[J\033[1;1Hkept";
const std::string esc_finals = lines(6, 40) +
                               "\0337\033[20;5Hstatus\0338 saved\033M up\033D down\033E next"
                               "\033H\033[1;1H\033M\033M top\033[24;1H\033D\033D bottom";
const std::string vt52 = "\033Y%*at\033A\033Aup\033B\033C\033C\033Dright\033H\033Jhome"
                         "\033Y'!\033K cut\033Fqqq\033Gback\033I\033Irev";

// Runs of each length from 1 to 40 between two changes of attribute, at every column.
std::string every_run_length() {
    std::string s;
    for (int length = 1; length <= 40; ++length) {
        s += length % 2 == 0 ? "\033[1m" : "\033[m";
        for (int i = 0; i < length; ++i)
            s += static_cast<char>('A' + (length + i) % 26);
    }
    return s;
}
const std::string run_lengths = every_run_length();

// Sequences of every length one after the other, long enough that the ring's array ends inside
// some of them however the line's deliveries fall.
std::string sequences_across_the_end() {
    std::string s;
    for (int n = 0; n < 120; ++n) {
        s += "\033[" + std::to_string(1 + n % 23) + ";" + std::to_string(1 + n * 7 % 80) + "H";
        s += n % 2 == 0 ? "\033[1;7m" : "\033[m";
        s += static_cast<char>('a' + n % 26);
        if (n % 5 == 0) s += "\033(0q\033(B\0337\0338";
    }
    return s;
}
const std::string across_the_end = sequences_across_the_end();
// A short run at the end of what came, with printable bytes of an earlier pass of the ring
// after it.
const std::string short_last_run = lines(5, 77) + "\033[1;1Hend";

INSTANTIATE_TEST_SUITE_P(Cases, Runs,
                         ::testing::ValuesIn(std::vector<RunCase>{
                             {"lines that scroll the screen",    plain,        scrolling      },
                             {"lines longer than a row wrap",    plain,        wrapping       },
                             {"no wrap keeps column 79",         no_wrap,      overlong       },
                             {"exactly 80 then CR LF",           plain,        full_rows      },
                             {"a run from the middle of a row",  plain,        mid_row        },
                             {"insert mode moves the row",       plain,        insert         },
                             {"attributes change mid-line",      plain,        renditions     },
                             {"UK and special graphics",         plain,        sets           },
                             {"SO and SI inside a line",         plain,        shifts         },
                             {"controls inside text",            plain,        controls       },
                             {"DEL passed and shown",            pass_nul_del, del_and_nul    },
                             {"eight-bit bytes shown",           eight_bit,    high_bytes     },
                             {"eight-bit bytes stripped",        plain,        stripped       },
                             {"auto print copies every byte",    with_printer, auto_print     },
                             {"printer controller hides text",   with_printer, controller     },
                             {"sequences shown as text",         show_esc,     shown_sequences},
                             {"a region scrolls by itself",      plain,        region         },
                             {"reports between text",            plain,        reports        },
                             {"origin mode and cursor moves",    plain,        origin         },
                             {"runs meet the status row",        plain,        status_row     },
                             {"control sequences in every form", plain,        sequences      },
                             {"runs of every length",            plain,        run_lengths    },
                             {"every form of the erases",        plain,        erases         },
                             {"ESC and one final",               plain,        esc_finals     },
                             {"VT52 mode sequences",             vt52_mode,    vt52           },
                             {"sequences across the ring's end", plain,        across_the_end },
                             {"a short run ends what came",      plain,        short_last_run },
}),
                         nelmo::testing::CaseName{});

// A host that holds the terminal with XOFF and asks for reports: every answer byte is refused
// with a beep, each a pause of its own, and the line falls quiet between the pieces. The quiet
// second starts when the terminal has worked off what came before, whichever way it came.
struct QuietCase {
    const char* what;
    Settings settings;
    Pieces pieces;
};

class QuietMoments : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietMoments, LeaveTheSameAsTheStreamInOnePiece) {
    const auto& c = GetParam();
    const Outcome fast = together(c.settings, c.pieces);
    const Outcome slow = one_by_one(c.settings, c.pieces);
    EXPECT_EQ(fast.rows, slow.rows) << c.what;
    EXPECT_EQ(fast.cursor, slow.cursor) << c.what;
    EXPECT_EQ(fast.sent, slow.sent) << c.what;
    EXPECT_EQ(fast.beeps, slow.beeps) << c.what;
}

constexpr Settings held_eight_bit{
    .eight_bit_display = 1, .pass_nul_del = 1, .new_line = 1, .holds_back = true};
constexpr Settings held_vt52{
    .eight_bit_display = 1, .pass_nul_del = 1, .ansi_mode = 0, .holds_back = false};

INSTANTIATE_TEST_SUITE_P(Cases, QuietMoments,
                         ::testing::ValuesIn(std::vector<QuietCase>{
                             {"two identifications refused, an ESC cut off, then a character",
                              held_eight_bit, {"\023\033Z\033Z\033", "\367"}       },
                             {"a position report refused in VT52 mode, then two ESC cut off",
                              held_vt52,      {"\023\033[6n\033", "\033"}          },
                             {"an answerback refused between quiet moments",
                              held_eight_bit, {"\023\005", "\033[c", "text\033[6n"}},
}),
                         nelmo::testing::CaseName{});

// Local echo makes the order visible. X and Y wait from the start, so the run is cut after a and
// after b; with no key left, "cdef" follows unbroken.
TEST(Runs, KeysTypedDuringAFloodAreTakenAfterTheFirstCharacter) {
    testing::TestTerminal term;
    term.t.settings.local_echo = 1;
    term.platform.keys.type("XY");
    term.receive("abcdef");
    EXPECT_EQ(term.trimmed_row(0), "aXbYcdef") << "one key after each displayed character";
    EXPECT_EQ(term.sent(), "XY");
}

TEST(Runs, ACaptureSeesEveryByteAndTheScreenStaysTheSame) {
    const std::string stream = "plain text \033[1mbold\033[m\r\nand a \033[2;5Hjump\030 end";
    testing::TestTerminal term;
    term.platform.com1.holds_back = true;
    term.t.transfer.capture_active = 1;
    term.receive(stream);
    const auto& captured = term.t.transfer.capture_buffer;
    // capture_fill says how much of the buffer is in use, so the comparison stops there. The
    // escape sequences and the CAN are expected in the capture as raw bytes.
    EXPECT_EQ(std::string(captured.begin(), captured.begin() + term.t.transfer.capture_fill),
              stream);
    EXPECT_EQ(outcome_of(term).rows, together(plain, stream).rows);
}

} // namespace
} // namespace nelmo::core
