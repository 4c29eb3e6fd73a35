/*
 * Checks the path of UTF-8 text from received bytes to screen cells and back out from the
 * keyboard. The first part feeds Utf8Decoder directly and maps single characters with
 * unicode_glyph; the second sends whole byte streams through a terminal whose host setting is
 * core::todays_host. Such a terminal decodes characters, draws them as code page cells and keeps
 * the original characters beside the cells, while capture and printer controller receive the raw
 * bytes. A plain TestTerminal serves as the contrast, since it treats bytes by the older bit 7
 * rule.
 */
#include "core/utf8_decoder.hpp"
#include "emulation/unicode_glyphs.hpp"
#include "emulation/utf8_text.hpp"

#include "platform/cp437.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nelmo::emulation {
namespace {

using testing::TestTerminal;

constexpr char32_t bad = replacement_character;

// Pending tells a character that is merely unfinished from a broken one: the first yields no
// output yet, the second a replacement.
struct Decoded {
    std::u32string characters;
    bool pending = false;
};

// The bytes as the main loop gives them to the decoder: a byte below 0x80 ends a cut
// character first and then stands for itself.
Decoded decode(std::string_view bytes) {
    Utf8Decoder decoder;
    Decoded out;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            // The decoder never sees bytes below 0x80, so an unfinished character has to be closed
            // here. Without the reset its lead byte would combine with a later continuation byte
            // across the ASCII one.
            if (decoder.pending()) {
                decoder.reset();
                out.characters += bad;
            }
            out.characters += static_cast<char32_t>(byte);
            continue;
        }
        auto step = decoder.take(byte);
        // This result means that the byte ended the earlier piece but was not consumed, so it is
        // offered once more. For E2 C3 A9, C3 first yields U+FFFD for E2, then starts a character
        // that A9 completes as U+00E9.
        if (step.kind == Utf8Decoder::Step::Kind::broken_then_again) {
            out.characters += step.code_point;
            step = decoder.take(byte);
        }
        // A byte that only extends a character gives no output. After a second take this line also
        // adds the replacement for a byte that starts nothing, as in E2 80 FF, which gives two.
        if (step.kind == Utf8Decoder::Step::Kind::character) out.characters += step.code_point;
    }
    out.pending = decoder.pending();
    return out;
}

struct DecoderCase {
    const char* what;
    std::string_view bytes;
    std::u32string_view characters;
    bool pending = false;
};

// Bounds are tested from both sides, such as D7FF against the surrogates and 10FFFF against the
// value above it. For a bad second byte the lead is replaced first and each following byte then
// stands alone: E0 80 AF gives three replacements. A sequence that was valid until it was cut
// counts as one piece, so F0 9F 98 before ESC gives one.
const DecoderCase decoder_cases[] = {
    {"ASCII stands for itself",                      "a",                U"a",                        false},
    {"two bytes",                                    "\xC3\xA9",         U"\u00E9",                   false},
    {"three bytes",                                  "\xE2\x80\x93",     U"\u2013",                   false},
    {"four bytes",                                   "\xF0\x9F\x98\x80", U"\U0001F600",               false},
    {"the lowest of two bytes",                      "\xC2\x80",         U"\u0080",                   false},
    {"the highest of two bytes",                     "\xDF\xBF",         U"\u07FF",                   false},
    {"the lowest of three bytes",                    "\xE0\xA0\x80",     U"\u0800",                   false},
    {"the highest of three bytes",                   "\xEF\xBF\xBF",     U"\uFFFF",                   false},
    {"the lowest of four bytes",                     "\xF0\x90\x80\x80", U"\U00010000",               false},
    {"the highest code point",                       "\xF4\x8F\xBF\xBF", U"\U0010FFFF",               false},
    {"overlong two bytes: C0 and C1 start nothing",  "\xC0\xAF\xC1\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD",
     false                                                                                                 },
    {"overlong three bytes",                         "\xE0\x80\xAF",     U"\uFFFD\uFFFD\uFFFD",       false},
    {"overlong four bytes",                          "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"a surrogate",                                  "\xED\xA0\x80",     U"\uFFFD\uFFFD\uFFFD",       false},
    {"the last code point before the surrogates",    "\xED\x9F\xBF",     U"\uD7FF",                   false},
    {"above U+10FFFF",                               "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"F5 starts nothing",                            "\xF5\x80",         U"\uFFFD\uFFFD",             false},
    {"FE and FF",                                    "\xFE\xFF",         U"\uFFFD\uFFFD",             false},
    {"a continuation byte alone",                    "\x80",             U"\uFFFD",                   false},
    {"two continuation bytes alone",                 "\xBF\xBF",         U"\uFFFD\uFFFD",             false},
    {"cut by ASCII: one replacement, then the byte", "\342\200x",        U"\uFFFDx",                  false},
    {"cut by a control",                             "\xC3\x13",         U"\uFFFD\u0013",             false},
    {"cut by ESC",                                   "\xF0\x9F\x98\033", U"\uFFFD\u001B",             false},
    {"cut by another lead byte",                     "\xE2\xC3\xA9",     U"\uFFFD\u00E9",             false},
    {"cut by a byte that starts nothing",            "\xE2\x80\xFF",     U"\uFFFD\uFFFD",             false},
    {"cut at the end of a read: held for the next",  "a\xE2\x80",        U"a",                        true },
    {"a lead byte at the end of a read",             "\xF0",             U"",                         true },
};

class Utf8Decoding : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(Utf8Decoding, GivesCharactersAndOneReplacementPerBrokenPiece) {
    const auto& c = GetParam();
    const Decoded out = decode(c.bytes);
    EXPECT_EQ(out.characters, c.characters);
    // The characters alone would not show a held piece: "a" followed by E2 80 decodes to the same
    // text as "a" by itself.
    EXPECT_EQ(out.pending, c.pending);
}

INSTANTIATE_TEST_SUITE_P(Utf8Decoder, Utf8Decoding, ::testing::ValuesIn(decoder_cases),
                         nelmo::testing::CaseName{});

struct GlyphCase {
    const char* what;
    char32_t character;
    std::uint8_t code;
};

// Three outcomes are covered: a character the code page has, a near match such as the hyphen for
// dashes, and the replacement glyph. Wide characters belong to the last group and still take one
// cell, so columns can differ from a host that counts two.
const GlyphCase glyph_cases[] = {
    {"accented letter",                           U'\u00E9',     0x82             },
    {"box corner",                                U'\u250C',     0xDA             },
    {"double box line",                           U'\u2550',     0xCD             },
    {"full block",                                U'\u2588',     0xDB             },
    {"shade",                                     U'\u2592',     0xB1             },
    {"Greek alpha",                               U'\u03B1',     0xE0             },
    {"infinity",                                  U'\u221E',     0xEC             },
    {"centred dot",                               U'\u00B7',     0xFA             },
    {"bullet, a glyph of the control codes",      U'\u2022',     0x07             },
    {"arrow right, a glyph of the control codes", U'\u2192',     0x1A             },
    {"house, the glyph of 0x7F",                  U'\u2302',     0x7F             },
    {"no-break space",                            U'\u00A0',     0xFF             },
    {"en dash as a hyphen",                       U'\u2013',     '-'              },
    {"em dash as a hyphen",                       U'\u2014',     '-'              },
    {"minus sign",                                U'\u2212',     '-'              },
    {"left single quote",                         U'\u2018',     '\''             },
    {"right single quote",                        U'\u2019',     '\''             },
    {"left double quote",                         U'\u201C',     '"'              },
    {"low double quote",                          U'\u201E',     '"'              },
    {"ellipsis in its one cell",                  U'\u2026',     '.'              },
    {"thin space",                                U'\u2009',     ' '              },
    {"heavy box line as the light one",           U'\u2501',     0xC4             },
    {"rounded corner as the square one",          U'\u256D',     0xDA             },
    {"check mark as the root sign",               U'\u2713',     0xFB             },
    {"Greek beta as the sharp s",                 U'\u03B2',     0xE1             },
    {"a wide character takes one cell, replaced", U'\u4E2D',     replacement_glyph},
    {"an emoji takes one cell, replaced",         U'\U0001F600', replacement_glyph},
    {"the replacement character",                 U'\uFFFD',     replacement_glyph},
    {"a character the code page lacks",           U'\u20AC',     replacement_glyph},
};

class UnicodeGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(UnicodeGlyphs, ShowTheCodePagesOwnTheNearestOrTheReplacement) {
    const auto& c = GetParam();
    // The result is compared as an optional, so a character reported as taking no cell fails here
    // even though no code would be read from it.
    EXPECT_EQ(unicode_glyph(c.character), std::optional<std::uint8_t>(c.code));
}

// The prefix makes these run as Utf8Decoder/UnicodeGlyphs, apart from the plain UnicodeGlyphs
// tests below.
INSTANTIATE_TEST_SUITE_P(Utf8Decoder, UnicodeGlyphs, ::testing::ValuesIn(glyph_cases),
                         nelmo::testing::CaseName{});

TEST(UnicodeGlyphs, EveryGlyphOfTheCodePageIsItsOwnCharacter) {
    for (int code = 0x01; code <= 0xFF; ++code) {
        // The codes 0x20 to 0x7E are skipped, which leaves 160 codes, among them 0x7F and the
        // glyphs of the control codes. The trip to Unicode and back has to return the same code,
        // so two of these codes sharing one character would make one of them fail.
        if (code >= 0x20 && code < 0x7F) continue;
        const auto byte = static_cast<std::uint8_t>(code);
        EXPECT_EQ(unicode_glyph(platform::cp437_to_unicode(byte)), std::optional(byte))
            << "code " << code;
    }
}

TEST(UnicodeGlyphs, MarksOfNoWidthTakeNoCell) {
    for (const char32_t c : {U'\u0301', U'\u200B', U'\u200D', U'\uFE0F', U'\uFEFF'}) {
        // An empty result means that no cell is written at all, unlike the replacement glyph,
        // which takes one.
        EXPECT_EQ(unicode_glyph(c), std::nullopt) << static_cast<unsigned>(c);
    }
}

// A terminal for a host of today.
struct TodaysHost : TestTerminal {
    // Set in the constructor so that the choice of host is in force before the first byte arrives.
    TodaysHost() { t.host = core::todays_host; }
};

struct ScreenCase {
    const char* what;
    std::string_view bytes;
    std::string_view row; // cell codes of row 0, trailing blanks left off
};

// Octal escapes are used where a hex digit follows: "\2332" is 0x9B and then '2', whereas a hex
// escape would swallow the digit. The code \250 is 0xA8, the replacement glyph. In the C1 cases
// the bytes 2J stay visible as text, which shows that 0x9B did not begin a control sequence,
// whether sent raw or as U+009B.
const ScreenCase screen_cases[] = {
    {"dashes, box drawing and accents",
     "a\342\200\223b \342\224\214\342\224\200\342\224\220 \303\251",                                  "a-b \xDA\xC4\xBF \x82"},
    {"the last byte of an en dash is no XOFF",                "\xE2\x80\x93",                         "-"                    },
    {"a cut character shows one replacement before the text", "\342\200ok",                           "\250ok"               },
    {"a cut character before a line feed",                    "\xC3\r\nx",                            "\xA8"                 },
    {"C1 controls in UTF-8 are ignored",                      "a\302\2332Jb",                         "a2Jb"                 },
    {"a raw C1 byte is a stray continuation byte",            "a\2332Jb",                             "a\2502Jb"             },
    {"arrows and the bullet are glyphs, not controls",        "\xE2\x86\x92\xE2\x80\xA2\xE2\x8C\x82",
     "\x1A\x07\x7F"                                                                                                          },
    {"a wide character takes one cell",                       "\xE4\xB8\xAD|",                        "\xA8|"                },
    {"a combining mark takes none",                           "e\xCC\x81|",                           "e|"                   },
    {"the special graphics set does not touch decoded text",  "\033(0\xE2\x94\x82q\033(B",
     "\xB3\xC4"                                                                                                              },
};

class Utf8Screen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Utf8Screen, DrawsCodePageCells) {
    const auto& c = GetParam();
    TodaysHost term;
    term.receive(c.bytes);
    EXPECT_EQ(term.trimmed_row(0), c.row);
}

INSTANTIATE_TEST_SUITE_P(Utf8Text, Utf8Screen, ::testing::ValuesIn(screen_cases),
                         nelmo::testing::CaseName{});

TEST(Utf8Text, TheCharactersSentStandBehindTheirCellsIntoTheHistory) {
    TodaysHost term;
    // A limit of ten lines leaves ample room for the one row that scrolls off below.
    term.platform.history().set_limit(10);
    term.receive("a\342\200\223b \344\270\255 \342\224\200 \342\200\234q");
    const auto characters = term.t.video.characters(0);
    // Nine columns are compared, which leaves out the q. The wide character counts as one column,
    // so the line drawing character is in column 6 and the quote in column 8.
    EXPECT_EQ(std::u32string(characters[0].begin(), characters[0].begin() + 9),
              U"a\u2013b \u4e2d \u2500 \u201c");
    // From row 0, 23 line feeds reach the last row and the 24th scrolls, so exactly one row enters
    // the history.
    term.receive("\r" + std::string(24, '\n'));
    const auto& history = term.platform.history();
    ASSERT_EQ(history.end(), 1u);
    // These columns hold cells whose code shows something else, such as a hyphen for U+2013 or the
    // replacement for U+4E2D. Finding the originals proves that they travel with the row and are
    // not derived again from the codes.
    const std::u32string kept{history.character(0, 0), history.character(0, 1),
                              history.character(0, 4), history.character(0, 6),
                              history.character(0, 8)};
    EXPECT_EQ(kept, U"a\u2013\u4e2d\u2500\u201c");
}

TEST(Utf8Text, ACellWrittenAgainStandsForWhatItShows) {
    TodaysHost term;
    // The carriage return brings the cursor back over the dash and the wide character. One is
    // overwritten in plain text and the other after an attribute change; a stale character would
    // otherwise stay behind the new cell.
    term.receive("\342\200\223\344\270\255\rx\033[1my");
    const auto characters = term.t.video.characters(0);
    EXPECT_EQ(characters[0][0], U'x');
    EXPECT_EQ(characters[0][1], U'y');
}

TEST(Utf8Text, NoByteOfACharacterHoldsTheKeyboard) {
    TodaysHost term;
    // Both characters end in 0x93, which becomes 0x13, XOFF, once bit 7 is cleared. Here it is
    // part of a character and must not stop transmission.
    term.receive("\xE2\x80\x93 \xC3\x93");
    EXPECT_EQ(term.t.flow.xoff_received, 0);
    // The flag alone could mislead, so a typed key also has to get through to the host.
    term.type("k");
    EXPECT_EQ(term.sent(), "k");
}

TEST(Utf8Text, ACharacterCutAcrossTwoDeliveriesIsWhole) {
    TodaysHost term;
    term.receive("x\xE2\x94");
    // The unfinished bytes show neither a glyph nor a replacement yet; the state of the decoder
    // has to survive until the next delivery.
    EXPECT_EQ(term.trimmed_row(0), "x");
    term.receive("\x80y");
    EXPECT_EQ(term.trimmed_row(0), "x\xC4y");
}

TEST(Utf8Text, TheVt102HostKeepsTheBit7Rule) {
    TestTerminal term;
    // The same bytes as the en dash above, on a terminal left at its default host.
    term.receive("\xE2\x80\x93");
    EXPECT_EQ(term.t.flow.xoff_received, 1) << "0x93 is DC3 with bit 7 cleared";
}

TEST(Utf8Text, CaptureSeesTheBytesAsReceived) {
    TodaysHost term;
    term.t.transfer.capture_active = 1;
    // The last two bytes are an unfinished character. They have to be in the buffer already, so
    // capture does not wait for decoding.
    term.receive("\xC3\xA9\xE2\x80");
    const auto& buffer = term.t.transfer.capture_buffer;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "\xC3\xA9\xE2\x80");
}

TEST(Utf8Text, ThePrinterControllerGetsTheBytesAsReceived) {
    TodaysHost term;
    term.t.emulator.printer_count = 1;
    // The printer gets all five bytes between the two sequences, 0x93 included, and no cell is
    // drawn for them. Ending the mode with an escape sequence also shows that sequences are still
    // recognised among such bytes.
    term.receive("\033[5i\xC3\xA9\xE2\x80\x93\033[4i");
    EXPECT_EQ(term.printed(), "\xC3\xA9\xE2\x80\x93");
    EXPECT_EQ(term.trimmed_row(0), "");
}

TEST(Utf8Text, TypedCharactersBeyondAsciiGoOutAsUtf8) {
    TodaysHost term;
    term.type("\x82"); // é as the keyboard gives it, in the code page
    // The code is first mapped to its character and then encoded: 0x82 is U+00E9, which is C3 A9.
    // This is the reverse of the mapping used for the screen.
    EXPECT_EQ(term.sent(), "\xC3\xA9");
}

TEST(Utf8Text, TheVt102HostGetsTheTypedCodeItself) {
    TestTerminal term;
    term.type("\x82");
    // Without the host setting no conversion takes place and one byte goes out for the one typed.
    EXPECT_EQ(term.sent(), "\x82");
}

} // namespace
} // namespace nelmo::emulation
