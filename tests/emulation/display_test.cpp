/*
 * Tests how received characters reach the screen: wrapping, line feeds, control codes, character
 * sets, insert mode, printing and the hold by Scroll Lock. Most tests send bytes through the
 * terminal's receive path; others call display_char or display_message to reach that step
 * directly. Settings and margins are written straight into the terminal first, and rows are marked
 * with letters so that a scroll shows as a shifted letter. The Scroll Lock tests release the hold
 * from within a platform callback, as the call that delivers the text does not return before its
 * output is shown.
 */
#include "emulation/display.hpp"

#include "emulation/cursor.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nelmo::emulation {
namespace {

using platform::CursorPosition;
using testing::TestTerminal;

std::string repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// 'A', 'B', ... one letter per row, then the cursor at `cursor`.
void fill_rows(TestTerminal& term, CursorPosition cursor) {
    // Only column 0 is written, so a trimmed row is a single letter, from 'A' in row 0 to 'X' in
    // row 23. After a scroll by one, a row shows the letter of the row below it.
    for (int row = 0; row < 24; ++row) {
        term.t.video.set_cursor(0, row, 0);
        term.t.video.write_cells(0, static_cast<std::uint8_t>('A' + row), 0x07);
    }
    term.t.video.set_cursor(0, cursor.row, cursor.column);
}

// Stores zero-based, inclusive margins and leaves the cursor alone, whereas the DECSTBM sequence
// would also home it.
void set_region(TestTerminal& term, int top, int bottom) {
    term.t.emulator.top_margin = static_cast<std::uint8_t>(top);
    term.t.emulator.bottom_margin = static_cast<std::uint8_t>(bottom);
}

// Characters 79 to 84 all land in column 79, where the last one wins, and nothing spills into row
// 1.
TEST(DisplayChar, WithoutWraparoundTheLastColumnIsOverwritten) {
    TestTerminal term;
    std::string text;
    // The remainder keeps the codes between 0x30 and 0x6F, so no control code gets in. Character
    // 84 is '0' + 20, which is 'D' and differs from the five it replaces.
    for (int i = 0; i < 85; ++i)
        text += static_cast<char>('0' + i % 64);
    term.receive(text);
    const std::string row = term.row(0);
    EXPECT_EQ(row.substr(0, 79), text.substr(0, 79));
    EXPECT_EQ(row[79], text[84]);
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 79}));
    EXPECT_EQ(term.trimmed_row(1), "");
}

// The wrap happens together with the write to column 79 and does not wait for the next character.
// The 'x' is written in row 9 and the region scrolls at once, taking it to row 8. Row 4 then shows
// 'F' from row 5, while 'D' and 'K' just outside the region stay.
TEST(DisplayChar, WrapAtTheBottomMarginScrollsAtOnce) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    set_region(term, 4, 9);
    fill_rows(term, {9, 79});
    term.receive("x");
    EXPECT_EQ(term.cell(9, 79).code, ' ') << "the x scrolled up";
    EXPECT_EQ(term.cell(8, 79).code, 'x');
    EXPECT_EQ(term.trimmed_row(4), "F");
    EXPECT_EQ(term.trimmed_row(3), "D");
    EXPECT_EQ(term.trimmed_row(10), "K");
    EXPECT_EQ(term.cursor(), (CursorPosition{9, 0}));
}

// After 80 characters the cursor is already at the start of row 1, so the line feed goes on to row
// 2 and row 1 stays empty.
TEST(DisplayChar, EightyCharactersThenCrLfLeaveAnEmptyLine) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    term.receive(repeat('a', 80) + "\r\nb");
    EXPECT_EQ(term.row(0), repeat('a', 80));
    EXPECT_EQ(term.trimmed_row(1), "");
    EXPECT_EQ(term.trimmed_row(2), "b");
}

// 'x' and 'y' fill columns 78 and 79. There is no row below, and row 23 lies outside the region,
// so the wrap returns to column 0 of the same row and 'z' lands there.
TEST(DisplayChar, WrapOnTheLastRowBelowTheRegionStaysOnTheRow) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    set_region(term, 4, 9);
    term.t.video.set_cursor(0, 23, 78);
    term.receive("xyz");
    EXPECT_EQ(term.trimmed_row(23), "z" + repeat(' ', 77) + "xy");
    EXPECT_EQ(term.cursor(), (CursorPosition{23, 1}));
}

TEST(DisplayChar, LineFeedBelowTheRegionOnRow23ScrollsNothing) {
    TestTerminal term;
    set_region(term, 4, 9);
    fill_rows(term, {23, 5});
    term.receive("\n");
    EXPECT_EQ(term.cursor(), (CursorPosition{23, 5}));
    for (int row = 0; row < 24; ++row)
        EXPECT_EQ(term.cell(row, 0).code, 'A' + row);
}

// The first line feed just moves from row 22 to 23. The second starts on the bottom margin, so the
// screen scrolls and the cursor keeps its row.
TEST(DisplayChar, LineFeedKeepsTheColumnAndScrollsAtTheBottomMargin) {
    TestTerminal term;
    fill_rows(term, {22, 7});
    term.receive("\n");
    EXPECT_EQ(term.cursor(), (CursorPosition{23, 7}));
    term.receive("\r\n");
    EXPECT_EQ(term.cursor(), (CursorPosition{23, 0}));
    EXPECT_EQ(term.trimmed_row(0), "B");
    EXPECT_EQ(term.trimmed_row(22), "X");
    EXPECT_EQ(term.trimmed_row(23), "");
}

TEST(DisplayChar, VerticalTabAndFormFeedAreLineFeeds) {
    TestTerminal term;
    term.t.video.set_cursor(0, 3, 4);
    term.receive("\013\014");
    EXPECT_EQ(term.cursor(), (CursorPosition{5, 4}));
}

// The third backspace finds the cursor at column 0 and has no effect. The 'b' survives, which
// shows that backspace moves without erasing.
TEST(DisplayChar, BackspaceStopsAtColumnZero) {
    TestTerminal term;
    term.receive("ab\b\b\bc");
    EXPECT_EQ(term.trimmed_row(0), "cb");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 1}));
}

TEST(DisplayChar, BellBeepsAndOtherControlsDoNothing) {
    TestTerminal term;
    term.receive("a\007b");
    EXPECT_EQ(term.platform.beeps, 1);
    // Calls display_char directly, so these codes arrive there whatever the receive path would do
    // with them.
    display_char(term.t, 0x01);
    display_char(term.t, 0x1F);
    EXPECT_EQ(term.trimmed_row(0), "ab");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 2}));
}

// The line feed on row 23 scrolls the 'x' to row 22 with its 0x78, and the new row gets 0x70 on a
// light screen or 0x07 on a dark one.
TEST(DisplayChar, ScrolledInLinesGetTheBlankAttributeNotTheCurrentOne) {
    for (const std::uint8_t light : {0, 1}) {
        TestTerminal term;
        term.t.settings.screen_light = light;
        term.t.emulator.current_attribute = 0x78;
        term.t.video.set_cursor(0, 23, 0);
        term.receive("x\n");
        EXPECT_EQ(term.cell(23, 0).attribute, light ? 0x70 : 0x07);
        EXPECT_EQ(term.cell(22, 0), (platform::Cell{'x', 0x78}));
    }
}

TEST(DisplayChar, DelShowsTheCodePageGlyph) {
    TestTerminal term;
    // Lets DEL through to the display. The ASCII set shows it as code 0x7F, while special graphics
    // turn it into a space.
    term.t.port.pass_nul_del = 1;
    term.receive("\177");
    EXPECT_EQ(term.cell(0, 0).code, 0x7F);
    term.t.emulator.g0_set = special_graphics_set;
    term.receive("\177");
    EXPECT_EQ(term.cell(0, 1).code, ' ');
}

// The bytes are 0xB1 and 0xE3. If the high bit were dropped, 0xE3 would become 0x63, which special
// graphics translate to 0x1E.
TEST(DisplayChar, EightBitCodesAreNeverTranslated) {
    TestTerminal term;
    term.t.settings.eight_bit_display = 1;
    term.t.emulator.g0_set = special_graphics_set;
    term.receive("\261\343");
    EXPECT_EQ(term.cell(0, 0).code, 0xB1);
    EXPECT_EQ(term.cell(0, 1).code, 0xE3);
}

TEST(CharacterSets, SpecialGraphicsMapWalksEveryCode) {
    // The glyph of each code 0x60-0x7F; every other code stands for itself.
    constexpr std::uint8_t graphics[32] = {
        0x04, 0xDB, 0x1A, 0x1E, 0x1B, 0x18, 0xF8, 0xF1, 0x19, 0x17, 0xD9,
        0xBF, 0xDA, 0xC0, 0xC5, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4,
        0xC1, 0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0xF7, 0x9C, 0xFA, 0x20,
    };
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        // The table starts at 0x60, so 'q', code 0x71, reads entry 17 and gives 0xC4.
        const int expected = code >= 0x60 && code <= 0x7F ? graphics[code - 0x60] : code;
        EXPECT_EQ(translate_char(special_graphics_set, c), expected) << "code " << code;
        EXPECT_EQ(translate_char(ascii_set, c), code);
        EXPECT_EQ(translate_char(uk_set, c), code == '#' ? 0x9C : code);
    }
}

struct CharsetCase {
    const char* what;
    std::string bytes;
    std::vector<std::uint8_t> shown;
    friend void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.what; }
};

class CharsetShown : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetShown, Row0ShowsTheCodes) {
    const auto& c = GetParam();
    TestTerminal term;
    term.receive(c.bytes);
    // Compares just as many columns as the case lists; what follows them in the row is not looked
    // at.
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
        EXPECT_EQ(term.cell(0, static_cast<int>(i)).code, c.shown[i]) << c.what << ", column " << i;
    }
}

// Translation happens when a character is written, so a set designated later leaves the 'q' on the
// screen alone. Designating G1 has no visible effect until SO (\016) makes it active, and SI
// (\017) returns to G0.
const CharsetCase charset_shown_cases[] = {
    {"graphics q is a line, underscore itself",    "\033(0q_",          {0xC4, '_'}     },
    {"UK pound and dollar",                        "\033(A#$",          {0x9C, '$'}     },
    {"ASCII again",                                "\033(0\033(Bq",     {'q'}           },
    {"G1 graphics shown after SO only",            "\033)0x\016x\017x", {'x', 0xB3, 'x'}},
    {"designation keeps what is on the screen",    "q\033(0",           {'q'}           },
    {"an unknown intermediate designates nothing", "\033*0q",           {'q'}           },
};

// No name generator is given, so GoogleTest numbers these cases, and the failure message carries
// the label instead.
INSTANTIATE_TEST_SUITE_P(Display, CharsetShown, ::testing::ValuesIn(charset_shown_cases));

TEST(InsertMode, AtColumn79TheCharacterReplacesIt) {
    TestTerminal term;
    term.t.emulator.insert_mode = 1;
    term.t.video.set_cursor(0, 0, 0);
    term.t.video.write_cells(0, 'a', 0x07, 80);
    term.t.video.set_cursor(0, 0, 79);
    term.receive("x");
    EXPECT_EQ(term.row(0), repeat('a', 79) + "x");
}

// Column 78 held '8' and moves to column 79, pushing out the '9'. The 0x70 of column 0 travels
// with its character to column 1, and the new 'x' takes the current attribute.
TEST(InsertMode, AtColumn0TheLastCharacterIsLostAndAttributesMove) {
    TestTerminal term;
    for (int column = 0; column < 80; ++column) {
        term.t.video.set_cursor(0, 0, column);
        term.t.video.write_cells(0, static_cast<std::uint8_t>('0' + column % 10),
                                 column == 0 ? 0x70 : 0x07);
    }
    term.t.video.set_cursor(0, 0, 0);
    term.t.emulator.insert_mode = 1;
    term.t.emulator.current_attribute = 0x0F;
    term.receive("x");
    EXPECT_EQ(term.cell(0, 0), (platform::Cell{'x', 0x0F}));
    EXPECT_EQ(term.cell(0, 1), (platform::Cell{'0', 0x70}));
    EXPECT_EQ(term.cell(0, 79), (platform::Cell{'8', 0x07}));
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 1}));
}

TEST(PrinterController, NothingReachesTheScreenAndBelDoesNotBeep) {
    TestTerminal term;
    term.t.emulator.printer_controller = 1;
    term.receive("abc\007\r\n");
    EXPECT_EQ(term.trimmed_row(0), "");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0}));
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.printed(), "abc\007\r\n");
}

// The printer gets the 'q' as received although the screen shows 0xC4. Row 24 lies below the 24
// text rows, and what is written there is not printed.
TEST(AutoPrint, CopiesUntranslatedCodesAndControlsButNotTheStatusRow) {
    TestTerminal term;
    term.t.emulator.auto_print = 1;
    term.t.emulator.g0_set = special_graphics_set;
    display_message(term.t, "q\r\n$");
    term.t.video.set_cursor(0, 24, 0);
    display_message(term.t, "qqq$");
    EXPECT_EQ(term.printed(), "q\r\n");
    EXPECT_EQ(term.cell(0, 0).code, 0xC4);
    EXPECT_EQ(term.trimmed_row(24).substr(0, 3), "\304\304\304") << "the set applies";
}

TEST(DisplayMessage, StopsAtTheDollarAndActsOnControls) {
    TestTerminal term;
    display_message(term.t, "one\r\ntwo$three");
    EXPECT_EQ(term.trimmed_row(0), "one");
    EXPECT_EQ(term.trimmed_row(1), "two");
    EXPECT_EQ(term.cursor(), (CursorPosition{1, 3}));
    // Has no '$', so the end of the string ends the message. It also continues at the cursor left
    // by the previous one.
    display_message(term.t, "!");
    EXPECT_EQ(term.trimmed_row(1), "two!");
}

TEST(DisplayMessage, ObeysInsertModeAndTheCharacterSet) {
    TestTerminal term;
    term.receive("yz\r");
    term.t.emulator.insert_mode = 1;
    term.t.emulator.g0_set = special_graphics_set;
    display_message(term.t, "q$");
    EXPECT_EQ(term.cell(0, 0).code, 0xC4);
    EXPECT_EQ(term.trimmed_row(0).substr(1), "yz");
}

// The first shown row is still empty when the callback runs, the host has been sent XOFF (\023),
// and XON (\021) follows after the release. All 400 characters must then appear in order, the last
// 80 of them in row 4.
TEST(ScrollLock, OutputWaitsWhileTheRingFillsAndFlowControlStopsTheHost) {
    TestTerminal term;
    term.t.settings.wraparound = 1;
    auto& keys = term.platform.keys;
    keys.shift_state_value = platform::scroll_lock_bit;
    // Starts at a value no ring can hold, so the check below fails if the callback never runs.
    int ring_at_release = -1;
    std::string sent_at_release;
    term.platform.on_starved = [&] {
        ring_at_release = term.t.ring.ring_count;
        sent_at_release = term.sent();
        EXPECT_EQ(term.trimmed_row(0), "") << "nothing shown during the hold";
        // Clearing the bit here ends the hold and lets the waiting text through.
        keys.shift_state_value = 0;
    };
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += static_cast<char>('a' + i % 26);
    term.receive(text);
    EXPECT_EQ(ring_at_release, 254);
    EXPECT_EQ(sent_at_release, "\023");
    EXPECT_EQ(term.sent(), "\023\021");
    EXPECT_EQ(term.row(0), text.substr(0, 80));
    EXPECT_EQ(term.row(4), text.substr(320, 80));
}

// Scroll Lock goes on between two pieces of a flood: the keyboard step has drawn it and the
// platform's attention is down again when the next piece comes (after a sequence, so that what
// follows it is read where it lies in the ring).
struct HeldCase {
    const char* what;
    const char* piece;
    const char* second_row;
};

class ScrollLockOnDuringAFlood : public ::testing::TestWithParam<HeldCase> {};

TEST_P(ScrollLockOnDuringAFlood, HoldsWhatComesNext) {
    TestTerminal term;
    auto& keys = term.platform.keys;
    term.receive("first");
    keys.shift_state_value = platform::scroll_lock_bit;
    // Runs the terminal without new bytes, so Scroll Lock is noticed before the next piece
    // arrives.
    term.run();
    // The check inside the callback proves nothing if the callback is never called, so the flag is
    // tested afterwards.
    bool held = false;
    term.platform.on_starved = [&] {
        held = true;
        EXPECT_EQ(term.cursor(), (CursorPosition{0, 5})) << "nothing moves during the hold";
        keys.shift_state_value = 0;
    };
    term.receive(GetParam().piece);
    EXPECT_TRUE(held);
    EXPECT_EQ(term.trimmed_row(1), GetParam().second_row);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollLockOnDuringAFlood,
                         ::testing::ValuesIn(std::vector<HeldCase>{
                             {"a line end", "\033[m\r\nsecond",      "second"},
                             {"text",       "\033[m text\r\nsecond", "second"},
}),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::emulation
