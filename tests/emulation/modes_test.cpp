/*
 * Checks the handlers for modes, graphic renditions, keypad modes, LEDs and terminal reset. Tests
 * in the first half often fill the parsed sequence fields by hand and call a handler directly;
 * those in the second half send host bytes, so the reader and the dispatch take part as well.
 * Handlers take their parameters and marker from the emulator state, which is why sequence() has
 * to run before a direct call. Results are read back from the settings, the emulator fields, the
 * screen cells and the status line on row 24.
 */
#include "emulation/modes.hpp"

#include "core/control_flow.hpp"
#include "emulation/dispatch.hpp"
#include "keyboard/key_tables.hpp"
#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::emulation {
namespace {

namespace scan = platform::scan;

using platform::CursorPosition;

// The sequence fields as the reader leaves them for ESC [ marker params final.
void sequence(core::Terminal& t, const std::vector<int>& params, char marker = 0) {
    // Clears the old parameters first, so a shorter list leaves no values of the previous call
    // behind.
    auto& e = t.emulator;
    e.params.fill(0);
    for (std::size_t i = 0; i < params.size(); ++i)
        e.params[i] = static_cast<Byte>(params[i]);
    // The reader counts a sequence without digits as one parameter 0, so an empty list gives a
    // count of 1 and not 0.
    e.param_count = static_cast<std::uint16_t>(params.empty() ? 1 : params.size());
    // A marker of 0 means that none was sent; '?' selects the private modes.
    e.intermediates[0] = static_cast<Byte>(marker);
}

// Both ends are included: columns 14 to 23 give ten characters, the length of "KBD LOCKED".
std::string status_columns(const testing::TestTerminal& term, int first, int last) {
    return term.row(24).substr(static_cast<std::size_t>(first),
                               static_cast<std::size_t>(last - first + 1));
}

// Where a mode lives.
using Field = Byte& (*)(core::Terminal& t);
// Some modes live in the emulator state and others in the settings. A function that returns a
// reference reaches either through one pointer type, and the test can both preset and read the
// mode with it.
Byte& kbd_locked(core::Terminal& t) {
    return t.emulator.kbd_locked;
}
Byte& insert_mode(core::Terminal& t) {
    return t.emulator.insert_mode;
}
Byte& local_echo(core::Terminal& t) {
    return t.settings.local_echo;
}
Byte& new_line(core::Terminal& t) {
    return t.settings.new_line;
}
Byte& cursor_key_mode(core::Terminal& t) {
    return t.emulator.cursor_key_mode;
}
Byte& screen_light(core::Terminal& t) {
    return t.settings.screen_light;
}
Byte& wraparound(core::Terminal& t) {
    return t.settings.wraparound;
}
Byte& autorepeat(core::Terminal& t) {
    return t.settings.autorepeat;
}
Byte& print_form_feed(core::Terminal& t) {
    return t.settings.print_form_feed;
}
Byte& print_extent_full(core::Terminal& t) {
    return t.settings.print_extent_full;
}

// A row whose before and after are equal checks that the sequence leaves the field alone.
struct ModeCase {
    const char* what;
    const char* bytes;
    Field field;
    Byte before;
    Byte after;
};

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, SetAndResetTheirField) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // The field is preset to before, so a row that expects a change cannot pass on the terminal's
    // default value.
    c.field(term.t) = c.before;
    term.receive(c.bytes);
    EXPECT_EQ(c.field(term.t), c.after) << c.what;
}

// The two numbers are the field before and after. SRM is inverted: setting it clears local_echo. A
// marker holds for the whole sequence, so in ?4;7h the 4 is not IRM. Resetting private 2 ends the
// parameter loop: ?2;7l leaves wraparound at 1, while ?2;7h goes on and sets it. The markers <, =
// and > select the same modes as no marker at all.
const ModeCase modes_cases[] = {
    {"KAM set",                           "\033[2h",        kbd_locked,        0, 1},
    {"KAM reset",                         "\033[2l",        kbd_locked,        1, 0},
    {"IRM set",                           "\033[4h",        insert_mode,       0, 1},
    {"IRM reset",                         "\033[4l",        insert_mode,       1, 0},
    {"SRM set turns echo off",            "\033[12h",       local_echo,        1, 0},
    {"SRM reset turns echo on",           "\033[12l",       local_echo,        0, 1},
    {"LNM set",                           "\033[20h",       new_line,          0, 1},
    {"LNM reset",                         "\033[20l",       new_line,          1, 0},
    {"DECCKM set",                        "\033[?1h",       cursor_key_mode,   0, 1},
    {"DECCKM reset",                      "\033[?1l",       cursor_key_mode,   1, 0},
    {"DECAWM set",                        "\033[?7h",       wraparound,        0, 1},
    {"DECAWM reset",                      "\033[?7l",       wraparound,        1, 0},
    {"DECARM set",                        "\033[?8h",       autorepeat,        0, 1},
    {"DECARM reset",                      "\033[?8l",       autorepeat,        1, 0},
    {"DECPFF set",                        "\033[?18h",      print_form_feed,   0, 1},
    {"DECPFF reset",                      "\033[?18l",      print_form_feed,   1, 0},
    {"DECPEX set",                        "\033[?19h",      print_extent_full, 0, 1},
    {"DECPEX reset",                      "\033[?19l",      print_extent_full, 1, 0},
    {"private 7 and 5 set wrap",          "\033[?7;5h",     wraparound,        0, 1},
    {"private 7 and 5 set light",         "\033[?7;5h",     screen_light,      0, 1},
    {"7 and 5 without marker no wrap",    "\033[7;5h",      wraparound,        0, 0},
    {"7 and 5 without marker no light",   "\033[7;5h",      screen_light,      0, 0},
    {"private 2 is no keyboard lock",     "\033[?2h",       kbd_locked,        0, 0},
    {"marker lt selects ANSI modes",      "\033[<4h",       insert_mode,       0, 1},
    {"marker eq selects ANSI modes",      "\033[=20h",      new_line,          0, 1},
    {"marker gt selects ANSI modes",      "\033[>2l",       kbd_locked,        1, 0},
    {"marker applies to every parameter", "\033[?4;7h",     insert_mode,       0, 0},
    {"every parameter acts",              "\033[1;3;20;4h", insert_mode,       0, 1},
    {"mode 24 beyond the table",          "\033[24h",       insert_mode,       0, 0},
    {"mode 255 beyond the table",         "\033[?255l",     wraparound,        1, 1},
    {"private 2 stops the loop",          "\033[?2;7l",     wraparound,        1, 1},
    {"private 2 set goes on",             "\033[?2;7h",     wraparound,        0, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Modes, ::testing::ValuesIn(modes_cases),
                         nelmo::testing::CaseName{});

TEST(KeyboardAction, IsShownOnTheStatusLineWithTheCursorKept) {
    testing::TestTerminal term;
    // Host positions count from 1 and cursor() counts from 0, so 6;7 is {5, 6}. Writing the status
    // text must leave the cursor there.
    term.receive("\033[6;7H\033[2h");
    EXPECT_EQ(status_columns(term, 14, 23), "KBD LOCKED");
    EXPECT_EQ(term.cell(24, 14).attribute, 0x07);
    EXPECT_EQ(term.cursor(), (CursorPosition{5, 6}));
    term.receive("\033[2l");
    EXPECT_EQ(status_columns(term, 14, 23), "          ");
    EXPECT_EQ(term.cursor(), (CursorPosition{5, 6}));
}

// The handlers are called directly, so the main loop gets no chance to take the typed keys before
// they are counted. Both calls use the fields of the single sequence() call; just the reset may
// empty the key queue.
TEST(AutorepeatOff, DropsTheKeysTypedAhead) {
    testing::TestTerminal term;
    term.platform.keys.type("abc");
    sequence(term.t, {8}, '?');
    set_mode(term.t, 0);
    EXPECT_EQ(term.platform.keys.keys.size(), 3u) << "setting autorepeat keeps them";
    reset_mode(term.t, 0);
    EXPECT_TRUE(term.platform.keys.keys.empty());
}

TEST(HostRequestedTransfers, AreNoResetModes) {
    testing::TestTerminal term;
    term.t.settings.wraparound = 1;
    // Wraparound starts at 1 and its mode 7 comes last, so finding it 0 proves that 21 and 22 were
    // passed over without ending the loop.
    term.receive("\033[?21;22;7l");
    EXPECT_EQ(term.t.transfer.host_requested_receive, 0);
    EXPECT_EQ(term.t.transfer.host_requested_send, 0);
    EXPECT_EQ(term.platform.beeps, 0) << "no transfer command ran";
    EXPECT_EQ(term.t.settings.wraparound, 0) << "the loop went on";
}

TEST(ParameterLoop, NeverReadsBeyondTheStoredParameters) {
    testing::TestTerminal term;
    // Leaves the marker at 0, so the 4 filled in next means IRM and not a private mode.
    sequence(term.t, {});
    term.t.emulator.params.fill(4); // IRM in every stored place
    // A count of 300 is far above the fourteen parameters the reader keeps, so the loop needs a
    // bound of its own besides param_count.
    term.t.emulator.param_count = 300;
    set_mode(term.t, 0);
    EXPECT_EQ(term.t.emulator.insert_mode, 1);
}

struct OriginCase {
    const char* what;
    Handler handler;
    Byte top_limit;
    CursorPosition cursor;
};

class OriginMode : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginMode, SetsTheTopLimitAndHomes) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // Margins are stored from 0: rows 4 to 9 are what a host sends as 5;10.
    term.t.emulator.top_margin = 4;
    term.t.emulator.bottom_margin = 9;
    // Starts from the opposite state, 0 before a set and 4 before a reset, so the handler has to
    // change the limit for the test to pass.
    term.t.emulator.top_limit = c.handler == set_mode ? 0 : 4;
    // Row 15 lies below the region and column 30 is off the left edge, so a missing move home
    // would show.
    term.t.video.set_cursor(0, 15, 30);
    sequence(term.t, {6}, '?');
    c.handler(term.t, 0);
    EXPECT_EQ(term.t.emulator.top_limit, c.top_limit) << c.what;
    EXPECT_EQ(term.t.emulator.top_margin, 4) << c.what;
    EXPECT_EQ(term.cursor(), c.cursor) << c.what;
}

// Setting origin mode copies the top margin 4 into top_limit and homes to {4, 0}. Resetting it
// returns both to row 0 and keeps the margins.
const OriginCase origin_mode_cases[] = {
    {"set",   set_mode,   4, {4, 0}},
    {"reset", reset_mode, 0, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, OriginMode, ::testing::ValuesIn(origin_mode_cases),
                         nelmo::testing::CaseName{});

struct ScreenFixture : ::testing::Test {
    testing::TestTerminal term;
    // Refers into term, so term must be declared before it.
    EmulatorState& e = term.t.emulator;
    void light_screen() {
        sequence(term.t, {5}, '?');
        set_mode(term.t, 0);
    }
    void dark_screen() {
        sequence(term.t, {5}, '?');
        reset_mode(term.t, 0);
    }
};

// The base and reverse attributes change places as whole bytes: 0x8F and 0x78 become 0x78 and
// 0x8F, each with its own bold and blink bits. Swapping only the colours inside 0x8F would give
// 0xF8 instead. The current attribute takes the new base both times, so reverse video does not
// outlast the change.
TEST_F(ScreenFixture, LightScreenSwapsTheColoursAndKeepsBoldAndBlink) {
    e.base_attribute = 0x8F;    // bold blink normal
    e.reverse_attribute = 0x78; // bold reverse
    e.current_attribute = 0x78;
    light_screen();
    EXPECT_EQ(term.t.settings.screen_light, 1);
    EXPECT_EQ(e.base_attribute, 0x78);
    EXPECT_EQ(e.reverse_attribute, 0x8F);
    EXPECT_EQ(e.current_attribute, 0x78) << "reverse video in force is dropped";
    dark_screen();
    EXPECT_EQ(term.t.settings.screen_light, 0);
    EXPECT_EQ(e.base_attribute, 0x8F);
    EXPECT_EQ(e.reverse_attribute, 0x78);
    EXPECT_EQ(e.current_attribute, 0x8F);
}

// A repainted cell gets the screen colours plus its own bold 0x08 and blink 0x80 bits. With light
// colours 0x70, 0x1E has just the bold bit and becomes 0x78, while 0x8F has both and becomes 0xF8.
// The old colours are not kept, so the reverse cell 0x70 looks like any light cell and comes back
// as 0x07 on the dark screen.
TEST_F(ScreenFixture, RepaintGivesEveryCellTheScreenColoursAndKeepsItsCharacter) {
    auto& video = term.t.video;
    video.cell(0, 0, 0) = {'a', 0x70}; // reverse video
    video.cell(0, 0, 1) = {'b', 0x1E}; // colours
    video.cell(0, 23, 79) = {'c', 0x8F};
    video.cell(0, 24, 0) = {'s', 0x07};
    video.set_cursor(0, 12, 34);
    light_screen();
    EXPECT_EQ(term.cell(0, 0), (platform::Cell{'a', 0x70}));
    EXPECT_EQ(term.cell(0, 1), (platform::Cell{'b', 0x78}));
    EXPECT_EQ(term.cell(23, 79), (platform::Cell{'c', 0xF8}));
    // A cell that was never written is painted too, so the whole text area turns light.
    EXPECT_EQ(term.cell(5, 5), (platform::Cell{' ', 0x70}));
    EXPECT_EQ(term.cell(24, 0), (platform::Cell{'s', 0x07})) << "the status line is not repainted";
    EXPECT_EQ(term.cursor(), (CursorPosition{12, 34}));
    dark_screen();
    EXPECT_EQ(term.cell(0, 0), (platform::Cell{'a', 0x07})) << "the reverse word is normal now";
    EXPECT_EQ(term.cell(0, 1), (platform::Cell{'b', 0x0F}));
}

TEST_F(ScreenFixture, OnlyAChangeActs) {
    light_screen();
    // Plants a dark cell and a dark current attribute on the light screen; a second repaint would
    // turn them into 0x70. The dark half below does the same with the colours exchanged.
    term.t.video.cell(0, 3, 3).attribute = 0x07;
    e.current_attribute = 0x07;
    light_screen();
    EXPECT_EQ(term.cell(3, 3).attribute, 0x07) << "a second SM repaints nothing";
    EXPECT_EQ(e.current_attribute, 0x07);
    dark_screen();
    term.t.video.cell(0, 3, 3).attribute = 0x70;
    dark_screen();
    EXPECT_EQ(term.cell(3, 3).attribute, 0x70);
}

struct RenditionCase {
    const char* what;
    Byte screen_light;
    // The rows below use 3 for monochrome, where underline can be shown, and 2 for colour.
    Byte display_adapter;
    std::vector<int> params;
    Byte current;
};

class Rendition : public ::testing::TestWithParam<RenditionCase> {};

TEST_P(Rendition, GivesTheAttributeOfNewCharacters) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    auto& e = term.t.emulator;
    const bool light = c.screen_light == 1;
    term.t.settings.screen_light = c.screen_light;
    // Setting the screen_light field alone changes no attributes, so the normal and reverse pair
    // is set here to match it: 0x07 and 0x70 on a dark screen, exchanged on a light one.
    e.current_attribute = e.base_attribute = light ? 0x70 : 0x07;
    e.reverse_attribute = light ? 0x07 : 0x70;
    e.display_adapter = c.display_adapter;
    sequence(term.t, c.params);
    select_graphic_rendition(term.t, 0);
    EXPECT_EQ(e.current_attribute, c.current) << c.what;
}

// Bold adds 0x08 and blink 0x80 to the attribute in force: 1;5 gives 0x07 + 0x08 + 0x80 = 0x8F,
// and 5;7 gives 0x70 + 0x80 = 0xF0. Underline turns the foreground 7 into 1 and keeps the other
// bits, so 0x87 becomes 0x81. It has no effect on an attribute of 0x70, be that reverse video or a
// light screen, and a later 7 replaces it.
const RenditionCase rendition_cases[] = {
    {"reverse",                                0, 2, {7},          0x70},
    {"reverse then off",                       0, 2, {7, 0},       0x07},
    {"light screen reverse",                   1, 2, {7},          0x07},
    {"light screen reverse then off",          1, 2, {7, 0},       0x70},
    {"bold then reverse",                      0, 2, {1, 7},       0x78},
    {"reverse then bold",                      0, 2, {7, 1},       0x78},
    {"bold blink",                             0, 2, {1, 5},       0x8F},
    {"blink reverse",                          0, 2, {5, 7},       0xF0},
    {"all off",                                0, 2, {1, 5, 7, 0}, 0x07},
    {"missing parameter is 0",                 0, 2, {},           0x07},
    {"3 6 8 9 ignored",                        0, 2, {3, 6, 8, 9}, 0x07},
    {"large values ignored",                   0, 2, {27, 255},    0x07},
    {"underline on colour has no effect",      0, 2, {4},          0x07},
    {"underline on monochrome",                0, 3, {4},          0x01},
    {"bold underline on monochrome",           0, 3, {1, 4},       0x09},
    {"underline keeps blink",                  0, 3, {5, 4},       0x81},
    {"no underline on reverse video",          0, 3, {7, 4},       0x70},
    {"reverse drops underline",                0, 3, {4, 7},       0x70},
    {"underline off with all off",             0, 3, {4, 0},       0x07},
    {"light screen text cannot be underlined", 1, 3, {4},          0x70},
};

INSTANTIATE_TEST_SUITE_P(Cases, Rendition, ::testing::ValuesIn(rendition_cases),
                         nelmo::testing::CaseName{});

// Bold and blink go into the base and reverse attributes as well as the current one, so a later
// switch to reverse video keeps them: 0x07 becomes 0x8F and 0x70 becomes 0xF8. Parameter 0 has to
// clear the bits from all three, or the next 7 would bring them back.
TEST(RenditionBits, BoldAndBlinkMarkAllThreeAttributesUntilAllOff) {
    testing::TestTerminal term;
    auto& e = term.t.emulator;
    sequence(term.t, {1, 5});
    select_graphic_rendition(term.t, 0);
    EXPECT_EQ(e.base_attribute, 0x8F);
    EXPECT_EQ(e.reverse_attribute, 0xF8);
    sequence(term.t, {0});
    select_graphic_rendition(term.t, 0);
    EXPECT_EQ(e.base_attribute, 0x07);
    EXPECT_EQ(e.reverse_attribute, 0x70);
    EXPECT_EQ(e.current_attribute, 0x07);
}

struct KeypadCase {
    const char* what;
    Handler handler;
    const keyboard::KeyStringTable* table;
    std::uint8_t mark;
};

class Keypad : public ::testing::TestWithParam<KeypadCase> {};

TEST_P(Keypad, SelectsTheTableShowsTheMarkAndResetsCursorKeyMode) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // Preset to 1, so the expected 0 shows that both handlers clear the cursor key mode.
    term.t.emulator.cursor_key_mode = 1;
    // A character that neither case expects; the numeric handler must therefore write a blank over
    // it and not just leave the place alone.
    term.t.video.cell(0, 24, 40).code = '?';
    term.t.video.set_cursor(0, 9, 9);
    c.handler(term.t, 0);
    EXPECT_EQ(term.t.emulator.key_table, c.table) << c.what;
    // Just key_table follows the keypad mode; mode_key_table is the numeric table after either
    // handler.
    EXPECT_EQ(term.t.emulator.mode_key_table, &keyboard::ansi_numeric_keys) << c.what;
    EXPECT_EQ(term.cell(24, 40).code, c.mark) << c.what;
    EXPECT_EQ(term.t.emulator.cursor_key_mode, 0) << c.what;
    EXPECT_EQ(term.cursor(), (CursorPosition{9, 9})) << c.what;
}

const KeypadCase keypad_cases[] = {
    {"application", keypad_application_mode, &keyboard::ansi_application_keys, 0xE0},
    {"numeric",     keypad_numeric_mode,     &keyboard::ansi_numeric_keys,     ' ' },
};

INSTANTIATE_TEST_SUITE_P(Cases, Keypad, ::testing::ValuesIn(keypad_cases),
                         nelmo::testing::CaseName{});

struct LedCase {
    const char* what;
    std::vector<int> params;
    const char* shown; // columns 70-77
};

class Leds : public ::testing::TestWithParam<LedCase> {};

TEST_P(Leds, AreDrawnOnTheStatusLine) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.video.set_cursor(0, 2, 3);
    // L2 and L4 are lit first, so a case can show whether its parameters add to the lit LEDs or
    // clear them.
    sequence(term.t, {2, 4});
    load_leds(term.t, 0);
    sequence(term.t, c.params);
    load_leds(term.t, 0);
    EXPECT_EQ(status_columns(term, 70, 77), c.shown) << c.what << " after L2 L4";
    EXPECT_EQ(term.cursor(), (CursorPosition{2, 3})) << c.what;
    // Four texts of two characters fill columns 70 to 77, and the last two columns of the line
    // must stay blank.
    EXPECT_EQ(status_columns(term, 78, 79), "  ") << c.what;
}

// Parameters act from left to right: 0 then 2 clears L2 and L4 and lights L2 again, while 2 then 0
// ends with none lit. Each LED keeps its own place, so L3 is at column 74 even when L2 is dark.
const LedCase leds_cases[] = {
    {"1 and 3 add to what is lit",   {1, 3},    "L1L2L3L4"},
    {"missing parameter is all off", {},        "        "},
    {"0 then 2",                     {0, 2},    "  L2    "},
    {"0 then 1 then 3",              {0, 1, 3}, "L1  L3  "},
    {"2 then 0",                     {2, 0},    "        "},
    {"5 and above ignored",          {5, 200},  "  L2  L4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Leds, ::testing::ValuesIn(leds_cases), nelmo::testing::CaseName{});

TEST(ResetToInitialState, RestartsTheTerminal) {
    testing::TestTerminal term;
    // The restart is an exception, so the handler does not return to its caller.
    EXPECT_THROW(reset_to_initial_state(term.t, 'c'), core::RestartRequest);
}

} // namespace
} // namespace nelmo::emulation

namespace nelmo::emulation {
namespace {

// Host bytes through the main loop and the sequence reader.
struct ModesFromHost : ::testing::Test {
    testing::TestTerminal term;
    EmulatorState& e = term.t.emulator;
};

TEST_F(ModesFromHost, PrivateMarkerSelectsTheDecModes) {
    // Without the marker both private modes must stay off, which makes the second sequence the one
    // that turns them on.
    term.receive("\033[7;5h");
    EXPECT_EQ(term.t.settings.wraparound, 0);
    EXPECT_EQ(term.t.settings.screen_light, 0);
    term.receive("\033[?7;5h");
    EXPECT_EQ(term.t.settings.wraparound, 1);
    EXPECT_EQ(term.t.settings.screen_light, 1);
    // This cell was never written, so its light colour comes from the repaint and not from a new
    // character.
    EXPECT_EQ(term.cell(10, 10).attribute, 0x70);
}

// Resetting ANSI mode switches the key table as well as the mode and ends the sequence there, so
// the 7 after it is not acted on. Setting private 2 does not lead back from VT52 mode; ESC < does.
TEST_F(ModesFromHost, AnsiModeResetEntersVt52AndStopsTheParameters) {
    term.t.settings.wraparound = 1;
    term.receive("\033[?2;7l");
    EXPECT_EQ(term.t.settings.ansi_mode, 0);
    EXPECT_EQ(e.key_table, &keyboard::vt52_numeric_keys);
    EXPECT_EQ(term.t.settings.wraparound, 1);
    term.receive("\033[?2h");
    EXPECT_EQ(term.t.settings.ansi_mode, 0) << "set is ignored in VT52 mode too";
    term.receive("\033<\033[?2h");
    EXPECT_EQ(term.t.settings.ansi_mode, 1) << "and in ANSI mode";
}

// The word fills columns 0 to 3 and the t stands at column 5. On the light screen both have 0x70,
// so nothing is left to tell them apart, and the dark screen gives both 0x07.
TEST_F(ModesFromHost, ReverseWordBecomesNormalTextAfterLightThenDarkScreen) {
    term.receive("\033[7mword\033[0m text");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x70);
    EXPECT_EQ(term.cell(0, 3).attribute, 0x70);
    EXPECT_EQ(term.cell(0, 5).attribute, 0x07);
    term.receive("\033[?5h");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x70);
    EXPECT_EQ(term.cell(0, 5).attribute, 0x70);
    // The first sequence asks for the light screen that is already on and changes nothing; the
    // second makes the real change back.
    term.receive("\033[?5h\033[?5l");
    EXPECT_EQ(term.cell(0, 0), (platform::Cell{'w', 0x07}));
    EXPECT_EQ(term.cell(0, 5), (platform::Cell{'t', 0x07}));
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 9}));
}

struct CellCase {
    const char* what;
    Byte screen_light;
    const char* bytes;
    Byte first;  // attribute of column 0
    Byte second; // attribute of column 1
};

class RenditionFromHost : public ::testing::TestWithParam<CellCase> {};

TEST_P(RenditionFromHost, GivesTheCellsTheirAttributes) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    // The light screen is switched on through its sequence, because that exchanges the attributes
    // too; the settings field alone would leave them dark.
    if (c.screen_light == 1) term.receive("\033[?5h");
    term.receive(c.bytes);
    EXPECT_EQ(term.cell(0, 0).attribute, c.first) << c.what;
    EXPECT_EQ(term.cell(0, 1).attribute, c.second) << c.what;
}

// Each case writes a at column 0 and b at column 1, with a rendition before each. In the bold case
// a gets 0x07 + 0x08 = 0x0F, and the bold bit carries over into reverse video for b as 0x78.
const CellCase rendition_from_host_cases[] = {
    {"reverse then normal",              0, "\033[7ma\033[0mb",     0x70, 0x07},
    {"light screen reverse then normal", 1, "\033[7ma\033[0mb",     0x07, 0x70},
    {"bold reverse either order",        0, "\033[1;7ma\033[7;1mb", 0x78, 0x78},
    {"bold survives reverse",            0, "\033[1ma\033[7mb",     0x0F, 0x78},
    {"missing parameter is all off",     0, "\033[5ma\033[mb",      0x87, 0x07},
    {"3 does nothing",                   0, "\033[3ma\033[3;8mb",   0x07, 0x07},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenditionFromHost, ::testing::ValuesIn(rendition_from_host_cases),
                         nelmo::testing::CaseName{});

// Parameter 2 is not a rendition here: it erases from top_limit down and homes the cursor. The
// region 5;10 with origin mode puts top_limit at row 4, so "top" in row 0 survives and the cursor
// ends at {4, 0}.
TEST_F(ModesFromHost, RenditionTwoErasesTheCursorLimitsAndHomes) {
    term.receive("\033[1;1Htop\033[5;10r\033[?6h\033[20;1Hbottom\033[6;8Hmid");
    term.receive("\033[2m");
    EXPECT_EQ(term.trimmed_row(0), "top") << "above top_limit stays";
    EXPECT_EQ(term.trimmed_row(5), "");
    EXPECT_EQ(term.trimmed_row(19), "");
    EXPECT_EQ(term.cursor(), (CursorPosition{4, 0}));
    EXPECT_EQ(e.current_attribute, 0x07) << "not an attribute";
}

// The lock refuses a typed key with a beep and sends nothing for it, yet the answer to a cursor
// position request still goes out. sent() accumulates, so the last check sees the report followed
// by the a typed after the unlock. The reported 01;01 also shows that drawing the status text did
// not move the cursor.
TEST_F(ModesFromHost, KeyboardLockRefusesKeysButNotReports) {
    term.receive("\033[2h");
    EXPECT_EQ(term.row(24).substr(14, 10), "KBD LOCKED");
    term.type("a");
    EXPECT_EQ(term.platform.beeps, 1);
    term.receive("\033[6n");
    EXPECT_EQ(term.sent(), "\033[01;01R");
    term.receive("\033[2l");
    term.type("a");
    EXPECT_EQ(term.sent(), "\033[01;01Ra");
    EXPECT_EQ(term.row(24).substr(14, 10), "          ");
}

TEST_F(ModesFromHost, OriginModeHomesToTheRegion) {
    term.receive("\033[5;10r\033[12;12H\033[?6h");
    EXPECT_EQ(term.cursor(), (CursorPosition{4, 0}));
    // Moves the cursor off the home position first, so that the reset has something to undo.
    term.receive("\033[12;12H\033[?6l");
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0}));
}

struct LedsFromHostCase {
    const char* what;
    const char* bytes;
    const char* shown;
};

class LedsFromHost : public ::testing::TestWithParam<LedsFromHostCase> {};

TEST_P(LedsFromHost, LightTheirTexts) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.receive(c.bytes);
    EXPECT_EQ(term.row(24).substr(70, 8), c.shown) << c.what;
}

// The LEDs start dark here. A q without digits counts as parameter 0 and puts all of them out.
const LedsFromHostCase leds_from_host_cases[] = {
    {"1 and 3",      "\033[1;3q",          "L1  L3  "},
    {"then all off", "\033[1;3q\033[q",    "        "},
    {"0 then 2",     "\033[1;3q\033[0;2q", "  L2    "},
    {"4",            "\033[4q",            "      L4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LedsFromHost, ::testing::ValuesIn(leds_from_host_cases),
                         nelmo::testing::CaseName{});

TEST_F(ModesFromHost, KeypadApplicationModeChangesWhatFunctionKeysSend) {
    // ESC = comes second on purpose: it clears the cursor key mode that ?1h has just set.
    term.receive("\033[?1h\033=");
    EXPECT_EQ(term.cell(24, 40).code, 0xE0);
    EXPECT_EQ(e.cursor_key_mode, 0) << "a host wanting ESC O A sends ESC [ ? 1 h after ESC =";
    term.press(scan::f5); // F5, keypad 4
    EXPECT_EQ(term.sent(), "\033Ot");
    term.receive("\033>");
    EXPECT_EQ(term.cell(24, 40).code, ' ');
    // The same key has no string to send in numeric mode and beeps. The count of 1 also shows that
    // the first press did not.
    term.press(scan::f5);
    EXPECT_EQ(term.platform.beeps, 1);
}

// The exception leaves receive() in the middle of its input, so the VT52 half uses a fresh
// terminal. There ESC c must not throw, since an exception would fail the test.
TEST_F(ModesFromHost, ResetToInitialStateRestartsOnlyInAnsiMode) {
    EXPECT_THROW(term.receive("\033c"), core::RestartRequest);
    testing::TestTerminal vt52;
    vt52.receive("\033[?2l\033c");
    EXPECT_EQ(vt52.t.settings.ansi_mode, 0);
}

} // namespace
} // namespace nelmo::emulation
