/*
 * Checks what the bottom row of the terminal page shows and when it is redrawn. Settings,
 * keyboard, modem line and clock are set to known values, a draw or refresh function runs, and the
 * row is read back by column. A full draw shows the current state, while the refresh functions
 * compare with cached values and write only on a change, so several tests scribble over a field to
 * see whether it was drawn again. Drawing must also leave the terminal's cursor where it was, and
 * the last tests reach the same code through the main loop.
 */
#include "screen/status_line.hpp"

#include "keyboard/key_tables.hpp"
#include "screen/text_screen.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace nelmo::screen {
namespace {

using namespace std::chrono_literals;
using platform::CursorPosition;
using platform::status_row;

// Both columns are included, so 20 to 22 gives three characters.
std::string columns(const testing::TestTerminal& term, int first, int last) {
    return term.row(status_row)
        .substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
}

// A terminal whose status row starts blank, the caches in step with a blank row.
struct StatusLineTest : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
        // Switched off before the draw, since otherwise the clock and the modem lines would fill
        // columns 50 to 69.
        term.t.settings.status_clock = 0;
        term.platform.com1.modem_status_value = 0;
        draw_status_line(term.t);
        // A place away from the status row and from the origin, so a cursor that was moved and not
        // put back shows up.
        term.t.video.set_cursor(terminal_page, 7, 33);
    }
    void expect_cursor_kept() { EXPECT_EQ(term.cursor(), (CursorPosition{7, 33})); }
};

TEST_F(StatusLineTest, TextIsWrittenInNormalVideoWhateverTheScreenAndKeepsTheCursor) {
    // A light screen would change the attribute if the text followed the screen's setting; 0x07
    // must come out all the same.
    term.t.settings.screen_light = 1;
    write_status_text(term.t, 20, "ab$cd");
    EXPECT_EQ(columns(term, 20, 22), "ab ") << "the text ends at its '$'";
    EXPECT_EQ(term.cell(status_row, 20).attribute, 0x07);
    EXPECT_EQ(term.cell(status_row, 21).attribute, 0x07);
    expect_cursor_kept();
}

TEST_F(StatusLineTest, TextStopsAtTheEndOfTheRow) {
    // Only two columns are left from 78, so 'x' and 'y' fit and 'z' is discarded.
    write_status_text(term.t, 78, "xyz");
    EXPECT_EQ(columns(term, 78, 79), "xy");
    EXPECT_EQ(term.cell(0, 0).code, ' ') << "nothing runs over onto the next row";
    expect_cursor_kept();
}

TEST_F(StatusLineTest, MarkKeepsTheCellAttributeAndLandsOnTheTerminalPage) {
    // An attribute other than the 0x07 of written text, so that a mark which also set the
    // attribute would be noticed.
    term.t.video.cell(terminal_page, status_row, 41).attribute = 0x0F;
    // With another page on view, a mark written to the displayed page instead of the terminal page
    // would show on page 1.
    term.t.video.select_page(1);
    show_host_xoff(term.t, true);
    EXPECT_EQ(term.cell(status_row, 41), (platform::Cell{'X', 0x0F}));
    EXPECT_EQ(term.cell(status_row, 41, 1).code, ' ') << "the page on view is not written";
    show_host_xoff(term.t, false);
    EXPECT_EQ(term.cell(status_row, 41), (platform::Cell{' ', 0x0F}));
    expect_cursor_kept();
}

// "LOCAL" is padded to the seven columns of "ON LINE", so nothing of the longer label is left
// behind and the version from column 9 on is not touched.
TEST_F(StatusLineTest, LocalLabelCoversOnlyTheFirstSevenColumns) {
    EXPECT_EQ(columns(term, 0, 12), "ON LINE  V7.0");
    show_local_label(term.t);
    EXPECT_EQ(columns(term, 0, 12), "LOCAL    V7.0");
    show_online_label(term.t);
    EXPECT_EQ(columns(term, 0, 12), "ON LINE  V7.0");
    expect_cursor_kept();
}

struct FieldCase {
    const char* what;
    // Called with true to show the field and with false to blank it.
    void (*show)(core::Terminal&, bool);
    // Columns of the field, both included.
    int first;
    int last;
    const char* shown;
};

class FieldSetters : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldSetters, ShowTheFieldAtItsColumnsAndBlankItAgain) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.settings.status_clock = 0;
    draw_status_line(term.t);
    term.t.video.set_cursor(terminal_page, 7, 33);
    const std::string row_before = term.row(status_row);
    c.show(term.t, true);
    EXPECT_EQ(columns(term, c.first, c.last), c.shown) << c.what;
    std::string expected = row_before;
    // Only the field's own width is replaced in the saved row, so comparing whole rows also
    // catches a stray write in any other column.
    expected.replace(static_cast<std::size_t>(c.first), std::string(c.shown).size(), c.shown);
    EXPECT_EQ(term.row(status_row), expected) << "nothing else on the row changes";
    c.show(term.t, false);
    EXPECT_EQ(term.row(status_row), row_before) << c.what;
    EXPECT_EQ(term.cursor(), (CursorPosition{7, 33}));
}

const FieldCase field_cases[] = {
    {"keyboard locked", show_kbd_locked,  14, 23, "KBD LOCKED"},
    {"keypad mode",     show_keypad_mode, 40, 40, "\340"      },
    {"host xoff",       show_host_xoff,   41, 41, "X"         },
    {"capture",         show_capture,     45, 47, "RCV"       },
};

INSTANTIATE_TEST_SUITE_P(Cases, FieldSetters, ::testing::ValuesIn(field_cases),
                         nelmo::testing::CaseName{});

TEST_F(StatusLineTest, LedsComeOnOneByOneAndGoOutTogether) {
    show_led(term.t, 3);
    show_led(term.t, 1);
    // Each LED has two columns from 70 on: L1 at 70, L3 at 74. The order in which they are lit
    // does not matter.
    EXPECT_EQ(columns(term, 70, 77), "L1  L3  ");
    show_led(term.t, 5);
    show_led(term.t, -1);
    // The range goes on to column 79 because a fifth LED would land at 78, just past the four real
    // ones.
    EXPECT_EQ(columns(term, 70, 79), "L1  L3    ") << "other numbers change nothing";
    // Zero puts out all LEDs at once.
    show_led(term.t, 0);
    EXPECT_EQ(columns(term, 70, 77), "        ");
    expect_cursor_kept();
}

struct LockCase {
    const char* what;
    // Keyboard flags as the PC BIOS keeps them: 0x10 Scroll Lock, 0x20 Num Lock, 0x40 Caps Lock.
    // The other bits must not show.
    std::uint8_t shift_state;
    const char* shown; // columns 25-38
};

class LockIndicators : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockIndicators, ShowTheLockKeysThatAreOn) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.keys.shift_state_value = c.shift_state;
    refresh_lock_indicators(term.t);
    EXPECT_EQ(columns(term, 25, 38), c.shown) << c.what;
}

// The labels have fixed places, CAP at 25, NUM at 30 and SCR at 35, so one going off does not
// shift the others.
const LockCase lock_indicators_cases[] = {
    {"none",                              0x00, "              "},
    {"caps",                              0x40, "CAP           "},
    {"num",                               0x20, "     NUM      "},
    {"scroll",                            0x10, "          SCR "},
    {"all three",                         0x70, "CAP  NUM  SCR "},
    {"shift and ctrl bits are not locks", 0x0F, "              "},
    {"insert bit is not a lock",          0x80, "              "},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockIndicators, ::testing::ValuesIn(lock_indicators_cases),
                         nelmo::testing::CaseName{});

TEST_F(StatusLineTest, LockIndicatorsRedrawOnlyOnChange) {
    auto& keys = term.platform.keys;
    keys.shift_state_value = 0x40;
    refresh_lock_indicators(term.t);
    // The marks cover the place of NUM. They stay as long as nothing is drawn, and the next real
    // change wipes them out.
    write_status_text(term.t, 30, "###");
    refresh_lock_indicators(term.t);
    EXPECT_EQ(columns(term, 25, 38), "CAP  ###      ") << "unchanged locks leave the row alone";

    // 0x60 is Caps Lock and Num Lock together.
    keys.shift_state_value = 0x60;
    refresh_lock_indicators(term.t);
    EXPECT_EQ(columns(term, 25, 38), "CAP  NUM      ");
    keys.shift_state_value = 0x40;
    refresh_lock_indicators(term.t);
    EXPECT_EQ(columns(term, 25, 38), "CAP           ") << "Caps Lock survives Num Lock going off";
    expect_cursor_kept();
}

TEST_F(StatusLineTest, WithoutTheClockSettingNeitherClockNorModemLinesAreShown) {
    // Carrier, DSR and CTS are all on, so the columns stay blank because of the setting and not
    // for want of a signal. The lock indicators do not depend on it.
    term.platform.com1.modem_status_value = 0xB0;
    term.platform.keys.shift_state_value = 0x40;
    refresh_lock_indicators(term.t);
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 50, 69), std::string(20, ' '));
    EXPECT_EQ(columns(term, 25, 27), "CAP");
}

struct ModemCase {
    const char* what;
    // Of the modem status register, 0x80 is carrier, 0x20 DSR and 0x10 CTS. 0x40 is the ring
    // signal and the low four bits report changes.
    std::uint8_t modem_status;
    const char* shown; // columns 59-69
};

class ModemLines : public ::testing::TestWithParam<ModemCase> {};

TEST_P(ModemLines, ShowCarrierDataSetReadyAndClearToSend) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.com1.modem_status_value = c.modem_status;
    draw_status_line(term.t);
    EXPECT_EQ(columns(term, 59, 69), c.shown) << c.what;
}

// DSR starts at column 59, CTS at 63 and CD at 67; a line that is off leaves its place blank.
const ModemCase modem_lines_cases[] = {
    {"all three",                          0xB0, "DSR CTS CD "},
    {"carrier and DSR",                    0xA0, "DSR     CD "},
    {"carrier alone",                      0x80, "        CD "},
    {"CTS alone",                          0x10, "    CTS    "},
    {"ring and change bits are not shown", 0x4F, "           "},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModemLines, ::testing::ValuesIn(modem_lines_cases),
                         nelmo::testing::CaseName{});

TEST_F(StatusLineTest, ModemLinesRedrawWhenAnyBitChanges) {
    term.t.settings.status_clock = 1;
    auto& line = term.platform.com1;
    line.modem_status_value = 0xA0;
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 59, 69), "DSR     CD ");
    line.modem_status_value = 0x80;
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 59, 69), "        CD ") << "DSR dropped";

    // The marks sit where CTS would be, which is off here, so any redraw blanks them.
    write_status_text(term.t, 63, "###");
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 63, 65), "###") << "nothing changed, nothing drawn";
    // The lines shown are the same as before, yet the marks disappear: the whole status byte is
    // compared, not just the three bits on display.
    line.modem_status_value = 0x81; // a change bit alone
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 59, 69), "        CD ");
    expect_cursor_kept();
}

TEST_F(StatusLineTest, ClockShowsTheTimeOfDayAsHoursMinutesSeconds) {
    term.t.settings.status_clock = 1;
    term.platform.time.set_start_of_day(9 * 3600 + 5 * 60 + 7);
    // The cache is compared with the tick count masked by 0xF0, whose low four bits are zero.
    // Without this line a matching value would make the refresh skip the drawing.
    term.t.status.clock_tick_cache = 0xFF; // differs from every nibble
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 50, 57), "09:05:07");
    expect_cursor_kept();
}

TEST_F(StatusLineTest, ClockIsRedrawnOncePerSixteenTicks) {
    term.t.settings.status_clock = 1;
    auto& clock = term.platform.time;
    // This value changes once every 16 ticks, which is about 0.88 s at 18.2 ticks a second.
    const auto nibble = [&] { return clock.timer_ticks() & 0xF0; };
    const auto first = nibble();
    // Steps to the start of a new block, so the waits below are measured from a known point: 850
    // ms stay within the block, and 50 ms more lead past its end.
    while (nibble() == first)
        clock.advance(1ms);
    refresh_status(term.t); // at the start of a block of 16 ticks
    write_status_text(term.t, 50, "########");

    clock.advance(850ms); // less than 16 ticks of 1/18.2 s
    refresh_status(term.t);
    EXPECT_EQ(columns(term, 50, 57), "########");

    clock.advance(50ms);
    refresh_status(term.t);
    const auto now = clock.time_of_day();
    // Eight characters and the terminating zero.
    char expected[9];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", now.hours, now.minutes, now.seconds);
    EXPECT_EQ(columns(term, 50, 57), expected);
}

// The idle terminal sleeps until the clock's text next changes: the clock, refreshed every
// millisecond from the moment it was drawn, keeps the time shown until a tick before that moment
// and shows another by then, so no wake-up is spent on a redraw that changes nothing.
TEST_F(StatusLineTest, NextChangeIsWhenTheClocksTextNextChanges) {
    term.t.settings.status_clock = 1;
    auto& clock = term.platform.time;
    int passed_over = 0;
    for (int step = 0; step < 25; ++step) {
        // The odd step moves the drawing to a different place within the second and the block each
        // time round.
        clock.advance(137ms);
        term.t.status.clock_tick_cache = 0xFF; // the next refresh draws
        refresh_status(term.t);
        const std::string shown = columns(term, 50, 57);
        const auto change = next_status_change(term.t);
        // A block is shorter than a second, so the next one can start within the second already
        // shown. Drawn at 10.05 s, for example, the clock may be refreshed at 10.93 s and still
        // show 10, and the change then lies beyond one block.
        if (change - clock.now() > platform::timer_tick * 16) ++passed_over;
        // Stops one tick early, since the moment returned is allowed to be that much late.
        while (clock.now() + platform::timer_tick < change) {
            refresh_status(term.t);
            ASSERT_EQ(columns(term, 50, 57), shown) << "step " << step << ", woken too late";
            clock.advance(1ms);
        }
        // Goes to the exact moment returned, where the text must already be different.
        clock.set(change);
        refresh_status(term.t);
        EXPECT_NE(columns(term, 50, 57), shown) << "step " << step;
    }
    EXPECT_GT(passed_over, 0) << "some starts of a block show the second already there";
    term.t.settings.status_clock = 0;
    EXPECT_EQ(next_status_change(term.t), platform::TimePoint::max()) << "no clock, no change";
}

TEST(DrawStatusLine, ShowsTheIndicatorsOfTheCurrentState) {
    testing::TestTerminal term;
    auto& e = term.t.emulator;
    // The states are set directly, without the functions that also draw them, so whatever appears
    // was drawn by the full redraw.
    e.kbd_locked = 1;
    e.key_table = &keyboard::vt52_application_keys;
    term.t.flow.xoff_received = 1;
    term.t.transfer.capture_active = 1;
    term.t.settings.status_clock = 0;
    term.platform.keys.shift_state_value = 0x10;
    // Lit LEDs left over from before, which the redraw must wipe out.
    write_status_text(term.t, 70, "L1L2L3L4");
    term.t.video.set_cursor(terminal_page, 3, 4);

    draw_status_line(term.t);
    // The gaps put each indicator at its own column: KBD LOCKED at 14, SCR at 35, the keypad mark
    // at 40, X at 41 and RCV at 45.
    const std::string expected = "ON LINE  V7.0 KBD LOCKED           SCR  "
                                 "\340X   RCV";
    EXPECT_EQ(term.row(status_row), expected + std::string(80 - expected.size(), ' '))
        << "the LEDs are off after a full redraw";
    EXPECT_EQ(term.cursor(), (CursorPosition{3, 4}));
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(term.cell(status_row, column).attribute, 0x07) << column;
}

TEST(DrawStatusLine, KeypadMarkOnlyForTheApplicationTables) {
    for (const auto* table : {&keyboard::ansi_numeric_keys, &keyboard::vt52_numeric_keys,
                              &keyboard::ansi_application_keys, &keyboard::vt52_application_keys}) {
        // A new terminal for each table, so a mark from the previous one cannot carry over.
        testing::TestTerminal term;
        term.t.emulator.key_table = table;
        draw_status_line(term.t);
        EXPECT_EQ(term.cell(status_row, 40).code,
                  keyboard::is_application_table(table) ? 0xE0 : ' ');
    }
}

TEST(DrawStatusLine, ClearsTheCachesSoEverythingComesBack) {
    testing::TestTerminal term;
    term.platform.keys.shift_state_value = 0x20;
    term.platform.com1.modem_status_value = 0x20;
    refresh_lock_indicators(term.t);
    refresh_status(term.t);
    // Wipes the row while the caches still hold the state last drawn. A refresh would see no
    // change and leave it blank, so the full draw has to forget the caches first.
    clear_status_row(term.t);

    draw_status_line(term.t);
    EXPECT_EQ(columns(term, 30, 32), "NUM");
    EXPECT_EQ(columns(term, 59, 61), "DSR");
    EXPECT_EQ(columns(term, 50, 51), "12") << "the clock comes back when the tick nibble is not 0";
}

} // namespace
} // namespace nelmo::screen

namespace nelmo::screen {
namespace {

TEST(StatusLineFromTheMainLoop, IdlePassesShowChangesOfLocksModemLinesAndClock) {
    testing::TestTerminal term;
    term.platform.keys.shift_state_value = 0x40;
    term.platform.com1.modem_status_value = 0x80;
    term.receive("a");
    EXPECT_EQ(columns(term, 25, 27), "CAP");
    EXPECT_EQ(columns(term, 59, 69), "        CD ");
    // 61 seconds change both the minutes and the seconds of a clock that starts at 12:00:00.
    term.platform.time.advance(std::chrono::seconds(61));
    term.run();
    EXPECT_EQ(columns(term, 50, 57), "12:01:01");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 1})) << "the terminal cursor stays put";
}

TEST(StatusLineFromTheMainLoop, HostXoffAndXonShowTheMark) {
    testing::TestTerminal term;
    // Octal 023 is XOFF and 021 is XON.
    term.receive("\023");
    EXPECT_EQ(term.cell(status_row, 41).code, 'X');
    // A full redraw must bring the mark back from the flow control state, not lose it with the old
    // row.
    draw_status_line(term.t);
    EXPECT_EQ(term.cell(status_row, 41).code, 'X');
    term.receive("\021");
    EXPECT_EQ(term.cell(status_row, 41).code, ' ');
}

} // namespace
} // namespace nelmo::screen
