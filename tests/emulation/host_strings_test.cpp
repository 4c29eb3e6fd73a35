/*
 * Feeds host bytes to a TestTerminal and checks that with host.utf8 set the string sequences are
 * read to their end and dropped, leaving row 0 with just the text around them. The table covers
 * the ways a string can end; the later tests cover a host without utf8, input that stops inside a
 * string, and VT52 mode.
 */
#include "emulation/host_strings.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace nelmo::emulation {
namespace {

using namespace std::chrono_literals;
using testing::TestTerminal;

struct StringCase {
    const char* what;
    std::string_view bytes;
    std::string_view row; // row 0, trailing blanks left off
};

// An octal escape takes at most three digits, so \007b is BEL and then the letter b. With bit 7
// cleared, \207 and \233 would be BEL and ESC, so the UTF-8 title must be read with its eight bits
// intact.
const StringCase string_cases[] = {
    {"a window title ended by BEL",            "a\033]0;user@host: ~\007b",                 "ab"  },
    {"a title ended by ST",                    "a\033]2;title\033\\b",                      "ab"  },
    {"a hyperlink around its text",            "\033]8;;http://x/\033\\link\033]8;;\033\\", "link"},
    {"a DCS request",                          "a\033P$qm\033\\b",                          "ab"  },
    {"APC and PM",                             "a\033_apc\033\\b\033^pm\033\\c",            "abc" },
    {"a UTF-8 title with C1 bytes in it",      "a\033]0;\303\251\207\233\007b",             "ab"  },
    {"CAN ends a string",                      "a\033]0;x\030b",                            "ab"  },
    {"SUB ends a string",                      "a\033]0;x\032b",                            "ab"  },
    {"an ESC in a string starts its sequence", "\033]0;x\033[1mB",                          "B"   },
    {"a string right after a string",          "\033]0;x\033]2;y\007z",                     "z"   },
    {"ESC ( ] is no string",                   "\033(]i",                                   "i"   },
};

class HostStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(HostStrings, AreReadToTheirEndAndDropped) {
    const auto& c = GetParam();
    TestTerminal term;
    term.t.host.utf8 = true;
    term.receive(c.bytes);
    EXPECT_EQ(term.trimmed_row(0), c.row);
    // A BEL that ends a string must not ring.
    EXPECT_EQ(term.platform.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(HostStrings, HostStrings, ::testing::ValuesIn(string_cases),
                         nelmo::testing::CaseName{});

TEST(HostStrings, AnEscInAStringStartsItsSequenceWithItsAttribute) {
    TestTerminal term;
    term.t.host.utf8 = true;
    // Bold adds 0x08 to the normal 0x07, which gives 0x0F.
    term.receive("\033]0;x\033[1mB");
    EXPECT_EQ(term.cell(0, 0).attribute, 0x0F);
}

TEST(HostStrings, AVt102HostShowsWhatFollowsTheFinal) {
    TestTerminal term;
    term.receive("\033]0;title\007");
    EXPECT_EQ(term.trimmed_row(0), "0;title");
    EXPECT_EQ(term.platform.beeps, 1) << "the BEL rings";
}

TEST(HostStrings, AStringCutOffEndsWithOneBeepAndWhatFollowsIsText) {
    TestTerminal term;
    term.t.host.utf8 = true;
    term.platform.com1.inject("\033]0;cut");
    // J is due in 2 s, so the first run gives up on the string before J arrives.
    term.platform.com1.schedule(term.platform.time.now() + 2s, 'J');
    term.run();
    EXPECT_EQ(term.platform.beeps, 1);
    term.platform.time.advance(2s);
    term.run();
    EXPECT_EQ(term.trimmed_row(0), "J");
}

TEST(HostStrings, VT52ModeKeepsItsFinals) {
    TestTerminal term;
    term.t.host.utf8 = true;
    term.t.emulator.printer_count = 1;
    // In ANSI mode these finals would open PM and APC strings and swallow the text.
    term.receive("\033[?2l\033^ab\033_");
    EXPECT_EQ(term.trimmed_row(0), "ab");
    EXPECT_EQ(term.printed(), "ab") << "auto print on and off, as in VT52 mode";
}

} // namespace
} // namespace nelmo::emulation
