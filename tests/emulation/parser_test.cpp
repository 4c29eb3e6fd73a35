/*
 * Checks how the reader turns host bytes into parameters, a marker and intermediates, and how the
 * final then selects an action. The tests look at the stored fields and at visible effects such as
 * cursor moves, text and beeps. Others cover sequences that are cancelled, cut off or arrive
 * slowly, the mode that shows sequences as text, and flow control while sequences are read. Time
 * is simulated: scheduled bytes arrive when the test clock reaches them.
 */
#include "emulation/parser.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace nelmo::emulation {
namespace {

using namespace std::chrono_literals;
using testing::TestTerminal;

// Host bytes in, what the reader left in the sequence fields and where the cursor went.
struct FieldCase {
    const char* what;
    std::string bytes;
    int param_count;
    // Just the first three parameters are compared, even where more are stored.
    std::array<int, 3> params;
    int marker; // intermediates[0]
    platform::CursorPosition cursor;
    // GoogleTest finds this by argument lookup and prints the name instead of the raw control
    // bytes.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }
};

class SequenceFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SequenceFields, ReadsParametersAndMarker) {
    const auto& c = GetParam();
    TestTerminal term;
    term.receive(c.bytes);
    const auto& e = term.t.emulator;
    EXPECT_EQ(e.param_count, c.param_count);
    for (std::size_t i = 0; i < c.params.size(); ++i)
        EXPECT_EQ(e.params[i], c.params[i]) << i;
    EXPECT_EQ(e.intermediates[0], c.marker);
    EXPECT_EQ(term.cursor(), c.cursor);
    EXPECT_EQ(term.platform.beeps, 0);
}

// A parameter is one byte, so 300 becomes 300 - 256 = 44. Skipped bytes do not end a number: 1:2
// reads as 12. In the control case the cursor starts at column 5 and moves 12 to column 17; an
// executed CR would have taken it to column 0 first. With bit 7 cleared, \263 is the digit 3 and
// \303 is the final C, which makes 35C.
const FieldCase sequence_fields_cases[] = {
    {"no digits is one parameter 0",              "\033[m",              1,  {0, 0, 0},  0,   {0, 0} },
    {"empty first parameter",                     "\033[;5H",            2,  {0, 5, 0},  0,   {0, 4} },
    {"300 wraps to 44",                           "\033[300C",           1,  {44, 0, 0}, 0,   {0, 44}},
    {"256 wraps to 0, taken as 1",                "\033[256C",           1,  {0, 0, 0},  0,   {0, 1} },
    {"marker before the digits",                  "\033[?7h",            1,  {7, 0, 0},  '?', {0, 0} },
    {"marker after the digits",                   "\033[7?h",            1,  {7, 0, 0},  '?', {0, 0} },
    {"a later marker replaces an earlier one",    "\033[?1>h",           1,  {1, 0, 0},  '>', {0, 0} },
    {"colon is skipped",                          "\033[1:2H",           1,  {12, 0, 0}, 0,   {11, 0}},
    {"a control inside is skipped, not executed", "\033[5;6H\033[1\r2C", 1,  {12, 0, 0}, 0,   {4, 17}},
    {"intermediates inside are skipped",          "\033[3 !C",           1,  {3, 0, 0},  0,   {0, 3} },
    {"bit 7 is cleared inside a sequence",        "\033[\2635\303",      1,  {35, 0, 0}, 0,   {0, 35}},
    {"three parameters",                          "\033[1;2;3m",         3,  {1, 2, 3},  0,   {0, 0} },
    {"twenty parameters keep fourteen",
     "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;"
     "16;17;18;19;20H",                                                  14,
     {1, 2, 3},
     0,                                                                                       {0, 1} },
};

INSTANTIATE_TEST_SUITE_P(Parser, SequenceFields, ::testing::ValuesIn(sequence_fields_cases),
                         nelmo::testing::CaseName{});

TEST(Parser, ExcessParametersAreReadToTheFinalAndDropped) {
    TestTerminal term;
    // X follows the final m directly, so a row holding just X shows that the surplus digits were
    // consumed and not printed.
    term.receive("\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22mX");
    const auto& e = term.t.emulator;
    EXPECT_EQ(e.param_count, 14);
    EXPECT_EQ(e.params[13], 14);
    EXPECT_EQ(term.trimmed_row(0), "X");
}

// Twenty spaces exceed the fourteen places kept, yet the final 7 must still be recognised and save
// the cursor.
TEST(Parser, ExcessIntermediatesAreReadToTheFinalAndDropped) {
    TestTerminal term;
    term.t.video.set_cursor(0, 3, 10);
    term.receive("\033" + std::string(20, ' ') + "7");
    const auto& e = term.t.emulator;
    EXPECT_EQ(e.intermediates[0], ' ');
    EXPECT_EQ(e.intermediates[13], ' ');
    EXPECT_EQ(e.saved_cursor, (platform::CursorPosition{3, 10}));
    EXPECT_EQ(term.trimmed_row(3), "");
}

TEST(Parser, EscStoresIntermediatesAndFinal) {
    TestTerminal term;
    term.receive("\033(0");
    EXPECT_EQ(term.t.emulator.intermediates[0], '(');
    EXPECT_EQ(term.t.emulator.intermediates[1], '0');
    // An ESC clears what the last sequence stored, so the '0' in the second place must be gone.
    term.receive("\0337");
    EXPECT_EQ(term.t.emulator.intermediates[0], '7');
    EXPECT_EQ(term.t.emulator.intermediates[1], 0);
}

// An executed CR would move the cursor to column 0 before ESC 7 saves it; the saved column 10
// shows that it was just stored.
TEST(Parser, ControlInsideEscSequenceIsAnIntermediate) {
    TestTerminal term;
    term.t.video.set_cursor(0, 3, 10);
    term.receive("\033\r7");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{3, 10}));
    EXPECT_EQ(term.t.emulator.saved_cursor, (platform::CursorPosition{3, 10}));
    EXPECT_EQ(term.t.emulator.saved_attribute, 0x07);
}

// The # is not looked at: ESC # 8 acts as ESC 8 and restores the saved cursor, while ESC # 3
// leaves it alone.
TEST(Parser, FinalAloneSelectsTheEntry) {
    TestTerminal term;
    term.t.video.set_cursor(0, 2, 3);
    term.receive("\0337");
    term.t.video.set_cursor(0, 9, 9);
    term.receive("\033#3");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{9, 9}));
    term.receive("\033#8");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{2, 3}));
}

// Character set designation is the exception to the rule above: a final 0 without ( must change
// neither set.
TEST(Parser, DesignationNeedsItsIntermediate) {
    TestTerminal term;
    term.receive("\0330");
    EXPECT_EQ(term.t.emulator.g0_set, ascii_set);
    EXPECT_EQ(term.t.emulator.g1_set, ascii_set);
    term.receive("\033(0");
    EXPECT_EQ(term.t.emulator.g0_set, special_graphics_set);
    EXPECT_EQ(term.t.emulator.g1_set, ascii_set);
}

TEST(Parser, CancelEndsTheSequenceWithoutABeep) {
    TestTerminal term;
    term.receive("ab\033[2\030J");
    EXPECT_EQ(term.trimmed_row(0), "abJ");
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST(Parser, CancelWithBit7EndsTheSequenceToo) {
    // \230 is 0x98, which is CAN (0x18) once bit 7 is cleared.
    TestTerminal term;
    term.receive("ab\033[2\230J");
    EXPECT_EQ(term.trimmed_row(0), "abJ");
}

TEST(Parser, EscAtTheEndOfTheInputTimesOutWithOneBeep) {
    TestTerminal term;
    const auto start = term.platform.time.now();
    term.receive("ab\033");
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_GE(term.platform.time.now() - start, 500ms);
    EXPECT_EQ(term.trimmed_row(0), "ab");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 2}));
}

TEST(Parser, ControlSequenceCutOffTimesOutAndTheNextByteIsText) {
    TestTerminal term;
    term.platform.com1.inject("\033[2");
    // J would complete an erase if it came in time. It arrives after the wait has run out, so it
    // has to be printed.
    term.platform.com1.schedule(term.platform.time.now() + 2s, 'J');
    term.run();
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(term.trimmed_row(0), "");
    term.platform.time.advance(2s);
    term.run();
    EXPECT_EQ(term.trimmed_row(0), "J");
}

// Each gap is 300 ms but the whole takes 600 ms, so a wait of 500 ms must start again with each
// byte and not span the sequence.
TEST(Parser, BytesArrivingSlowlyStillFormTheSequence) {
    TestTerminal term;
    term.receive("text");
    const auto now = term.platform.time.now();
    term.platform.com1.inject("\033[");
    term.platform.com1.schedule(now + 300ms, '2');
    term.platform.com1.schedule(now + 600ms, 'J');
    term.run();
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.trimmed_row(0), "");
}

TEST(Parser, ControlSequencesWorkInVt52Mode) {
    TestTerminal term;
    term.t.settings.ansi_mode = 0;
    term.receive("text\033[2J");
    EXPECT_EQ(term.trimmed_row(0), "");
}

// The first sequence leaves 5 and 10 in the parameters. If ESC did not clear them, ESC H would go
// to {4, 9} again instead of home.
TEST(Parser, EscClearsTheFieldsAVt52HandlerReads) {
    TestTerminal term;
    term.t.settings.ansi_mode = 0;
    term.receive("\033[5;10H\033H");
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{0, 0}));
}

TEST(Parser, UnassignedFinalsAreIgnoredWithoutABeep) {
    TestTerminal term;
    // ESC O is complete by itself, so the c after it is text.
    term.receive("ab\033[5x\033[5y\033N\033Oc\033a");
    EXPECT_EQ(term.trimmed_row(0), "abc");
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST(ShowEscMode, SequencesAreShownAsText) {
    TestTerminal term;
    term.receive("keep");
    toggle_show_esc_mode(term.t);
    term.receive("\033[2J");
    EXPECT_EQ(term.trimmed_row(0), "keep<ESC>[2J");
}

// Showing sequences forces wraparound on, and leaving the mode must bring back the earlier value,
// be it 0 or 1.
TEST(ShowEscMode, TogglingTwiceRestoresWraparound) {
    for (const std::uint8_t wrap : {0, 1}) {
        TestTerminal term;
        term.t.settings.wraparound = wrap;
        toggle_show_esc_mode(term.t);
        EXPECT_EQ(term.t.emulator.show_esc_mode, 1);
        EXPECT_EQ(term.t.settings.wraparound, 1);
        toggle_show_esc_mode(term.t);
        EXPECT_EQ(term.t.emulator.show_esc_mode, 0);
        EXPECT_EQ(term.t.settings.wraparound, wrap);
    }
}

// Streams that reach the XOFF threshold while Scroll Lock holds the terminal; read on, they
// bring the ring down to the XON threshold inside sequences.
struct XoffCase {
    const char* what;
    std::string stream;
    friend void PrintTo(const XoffCase& c, std::ostream* os) { *os << c.what; }
};

class OutstandingXoff : public ::testing::TestWithParam<XoffCase> {};

TEST_P(OutstandingXoff, IsReleasedWhileSequencesAreRead) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    // Hold the terminal with the ring at its XOFF threshold, then let it read on.
    term.platform.keys.shift_state_value = platform::scroll_lock_bit;
    // Releases Scroll Lock once the terminal has run out of input, so the stream is already
    // waiting in the ring when reading resumes.
    term.platform.on_starved = [&] { term.platform.keys.shift_state_value = 0; };
    term.receive(GetParam().stream);
    // \023 is XOFF and \021 is XON: one of each, in that order, however many sequences are read in
    // between.
    EXPECT_EQ(term.sent(), "\023\021");
    EXPECT_EQ(term.t.ring.xoff_sent, 0);
}

std::string repeated(const std::string& s, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += s;
    return out;
}

// The first stream has 230 text bytes and then one sequence of 43, so the end of the ring's
// contents is a single long sequence. The second has 80 * 3 + 10 * 2 = 260 bytes and no text at
// all, so XON has to go out while short sequences are read.
const XoffCase xoff_cases[] = {
    {"one long sequence after the text",
     "x" + std::string(229,                                    'y') + "\033[" + std::string(40, '1') + "C"},
    {"short sequences one after the other", repeated("\033[m", 80) + repeated("\0337",          10)       },
};

INSTANTIATE_TEST_SUITE_P(Parser, OutstandingXoff, ::testing::ValuesIn(xoff_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::emulation
