/*
 * Sends colour sequences through a whole test terminal and checks the attribute byte of the cell
 * that gets the next character. In that byte the low four bits are the text colour, with 8 for
 * bright, the next three the background and the top bit blink. Most cases run with the host's
 * colour setting on; others check that it matters, and how colours mix with the light screen,
 * saved attributes and the monochrome display. The choice of the nearest colour is also tested
 * directly, without a terminal.
 */
#include "emulation/colours.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace nelmo::emulation {
namespace {

using testing::TestTerminal;

// Each case starts on a fresh terminal, so the bytes hold all that leads to the attribute.
struct ColourCase {
    const char* what;
    std::string_view bytes; // then an x, whose cell's attribute is checked
    std::uint8_t attribute;
};

// The PC numbers colours differently from the host: SGR 31 is red, PC colour 4, and SGR 34 is
// blue, 1. Bold adds 8, so bold blue is 0x09. Reverse swaps first and bold is added after: red
// 0x04 becomes 0x40, then 0x48. In "38;5;1" the 5 and 1 belong to the 38; read on their own they
// would mean blink and bold.
const ColourCase colour_cases[] = {
    {"red text",                                  "\033[31m",               0x04},
    {"bold blue",                                 "\033[1;34m",             0x09},
    {"on blue",                                   "\033[44m",               0x17},
    {"green on red",                              "\033[32;41m",            0x42},
    {"bright red as the intense colour",          "\033[91m",               0x0C},
    {"the screen's colour takes bright away",     "\033[91m\033[39m",       0x07},
    {"but not bold",                              "\033[1;91m\033[39m",     0x0F},
    {"the screen's background",                   "\033[31;44m\033[49m",    0x04},
    {"a bright background as the dark one",       "\033[104m",              0x17},
    {"blink and yellow",                          "\033[5;33m",             0x86},
    {"SGR 0 ends colours too",                    "\033[31;44m\033[0m",     0x07},
    {"an empty SGR is SGR 0",                     "\033[35m\033[m",         0x07},
    {"reverse exchanges the colours",             "\033[31;7m",             0x40},
    {"in either order",                           "\033[7;31m",             0x40},
    {"reverse of bold red keeps it bold",         "\033[1;31;7m",           0x48},
    {"reverse off",                               "\033[31;7m\033[27m",     0x04},
    {"bold off",                                  "\033[1;32m\033[22m",     0x02},
    {"256 colours: one of the sixteen",           "\033[38;5;9m",           0x0C},
    {"256 colours: the cube's red is the PC's",   "\033[38;5;196m",         0x04},
    {"256 colours: a grey",                       "\033[38;5;244m",         0x07},
    {"256 colours as a background",               "\033[48;5;21m",          0x17},
    {"direct colour: yellow",                     "\033[38;2;255;255;0m",   0x0E},
    {"direct colour as a background, dark only",  "\033[48;2;255;255;255m", 0x77},
    {"the parameters after 38 are no renditions", "\033[38;5;1m",           0x04},
    {"a cut 38 ends the sequence",                "\033[38;5m",             0x07},
    {"renditions the colours do not know",        "\033[3;6;8;53m",         0x07},
};

class ColourRenditions : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourRenditions, SetThePcAttribute) {
    const auto& c = GetParam();
    TestTerminal term;
    // Without this the colour sequences have no effect, as the test for the VT102 host shows.
    term.t.host.colour = true;
    term.receive(std::string(c.bytes) + "x");
    EXPECT_EQ(term.cell(0, 0).code, 'x');
    EXPECT_EQ(term.cell(0, 0).attribute, c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourRenditions, ::testing::ValuesIn(colour_cases),
                         nelmo::testing::CaseName{});

TEST(Colours, TheMonochromeDisplayIgnoresThem) {
    TestTerminal term;
    term.t.host.colour = true;
    term.t.emulator.display_adapter = platform::monochrome_adapter;
    // Bold is no colour, so it still turns 0x07 into 0x0F here.
    term.receive("\033[31;44mx\033[1mx");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x07);
    EXPECT_EQ(term.cell(0, 1).attribute, 0x0F);
}

TEST(Colours, AVt102HostGetsNone) {
    TestTerminal term;
    term.receive("\033[31;44mx");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x07);
}

TEST(Colours, TheLightScreenSwapsTheScreensOwnColours) {
    TestTerminal term;
    term.t.host.colour = true;
    // The light screen makes 0x70 the plain attribute. Red replaces the text colour to give 0x74,
    // and both SGR 39 and SGR 0 go back to 0x70.
    term.receive("\033[?5h\033[31mx\033[39mx\033[0mx");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x74) << "red on the light screen";
    EXPECT_EQ(term.cell(0, 1).attribute, 0x70);
    EXPECT_EQ(term.cell(0, 2).attribute, 0x70);
}

TEST(Colours, TheLightScreenTakesTheColoursAway) {
    TestTerminal term;
    term.t.host.colour = true;
    // x is first drawn as 0x1C. The switch repaints it as 0x78, plain light plus bold, and y shows
    // that the current rendition lost its colours too. Green set afterwards counts again: 0x70 + 2
    // + 8 = 0x7A.
    term.receive("\033[1;31;44mx\033[?5hy\033[32mz");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x78) << "repainted: bold kept, colours lost";
    EXPECT_EQ(term.cell(0, 1).attribute, 0x78);
    EXPECT_EQ(term.cell(0, 2).attribute, 0x7A) << "bold green on the light screen";
}

TEST(Colours, RestoredAttributesAreReadBack) {
    TestTerminal term;
    term.t.host.colour = true;
    // An octal escape ends after three digits, so "\0337" is ESC and '7'. The SGR 1 makes the
    // attribute be worked out again: from the state after SGR 0 it would be 0x0F.
    term.receive("\033[91;44m\0337\033[0m\0338\033[1mx");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x1C) << "ESC 8 restored bright red on blue";
}

TEST(Colours, SgrTwoStillErasesAndHomes) {
    TestTerminal term;
    term.t.host.colour = true;
    // The 31 ahead of the 2 must survive the erase, so x is red in the home position.
    term.receive("abc\r\ndef\033[31;2mx");
    EXPECT_EQ(term.trimmed_row(0), "x");
    EXPECT_EQ(term.trimmed_row(1), "");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x04);
}

// With bright false the answer must come from the dark colours 0 to 7, as for a background.
struct NearestCase {
    int red, green, blue;
    bool bright;
    std::uint8_t colour;
};

TEST(Colours, TheNearestOfThePcsColours) {
    // Pure green must give bright 10 while pure red and blue stay dark. Counting the three parts
    // alike would give 2 for green, since dark green (0,170,0) is off by 85 in one part and bright
    // green (85,255,85) in two.
    const NearestCase cases[] = {
        {0,   0,   0,   true,  0 },
        {255, 255, 255, true,  15},
        {255, 255, 255, false, 7 },
        {170, 85,  0,   true,  6 },
        {0,   0,   255, true,  1 },
        {0,   255, 0,   true,  10},
        {255, 0,   0,   true,  4 },
        {0,   0,   200, true,  1 },
        {90,  90,  90,  true,  8 },
        {90,  90,  90,  false, 7 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nearest_pc_colour(c.red, c.green, c.blue, c.bright), c.colour)
            << c.red << "," << c.green << "," << c.blue;
    }
}

} // namespace
} // namespace nelmo::emulation
