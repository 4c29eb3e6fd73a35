// A protocol program's standard error as the transfer window shows it: lrzsz's progress
// redrawn in place by CR, lines kept up to the window's count and width, control bytes and
// escape sequences left out.
#include "frontend/program_text.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::frontend {
namespace {

struct TextCase {
    const char* what;
    std::string written;
    std::vector<std::string> last_lines; // the newest last
};

class ProgramTextShown : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgramTextShown, AsTheLastLines) {
    ProgramText text;
    // Goes in as a single chunk with its size given, so control bytes in the text cannot end it
    // early.
    text.feed(std::span(reinterpret_cast<const std::uint8_t*>(GetParam().written.data()),
                        GetParam().written.size()));
    const auto& expected = GetParam().last_lines;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The newest line has the highest index, kept_lines - 1, so a list of two is compared with
        // the last two. A list longer than kept_lines would make the index wrap below zero.
        EXPECT_EQ(text.line(ProgramText::kept_lines - expected.size() + i), expected[i])
            << "line " << i;
    }
}

// CR and backspace move the position without erasing: after "abcdef\rxy" the cdef is still there,
// and in "abc\b\bX" the X replaces only the b. A byte beyond ASCII gives one ? each, so the two
// bytes of an accented letter show as two.
const TextCase text_cases[] = {
    {"progress redrawn by CR",
     "Sending: a.bin\n\rBytes Sent:  1024\rBytes Sent:  2048",             {"Sending: a.bin", "Bytes Sent:  2048"}},
    {"a shorter line keeps the rest",     "abcdef\rxy",                    {"xycdef"}                             },
    {"backspace steps back",              "abc\b\bX",                      {"aXc"}                                },
    {"escape sequences are left out",     "\033[1mbold\033[0m \033cplain", {"bold plain"}                         },
    {"other control bytes too",           "a\007b\001c",                   {"abc"}                                },
    {"a tab is a blank",                  "a\tb",                          {"a b"}                                },
    {"bytes beyond ASCII are shown as ?", "caf\xc3\xa9",                   {"caf??"}                              },
    {"a new line starts empty",           "one\ntwo\n",                    {"one", "two", ""}                     },
    {"only the last lines are kept",      "1\n2\n3\n4\n5\n6\n7\n8",        {"3", "4", "5", "6", "7", "8"}         },
};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramTextShown, ::testing::ValuesIn(text_cases),
                         nelmo::testing::CaseName{});

TEST(ProgramText, CutsALineAtTheWindowsWidth) {
    ProgramText text;
    // 200 has to be more than line_width for the cut to show.
    const std::string long_line(200, 'x');
    text.feed(std::span(reinterpret_cast<const std::uint8_t*>(long_line.data()), long_line.size()));
    EXPECT_EQ(text.line(ProgramText::kept_lines - 1), std::string(ProgramText::line_width, 'x'));
}

TEST(ProgramText, LastWordsAreTheLastLineWithSomethingOnIt) {
    ProgramText text;
    // Two empty lines follow the text, and the blanks after Cancelled are not part of the answer.
    const std::string written = "Receiving: a.bin\nCancelled   \n\n";
    text.feed(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    EXPECT_EQ(text.last_words(), "Cancelled");
    // Without any text left, the answer is an empty string and not the words from before.
    text.clear();
    EXPECT_EQ(text.last_words(), "");
}

} // namespace
} // namespace nelmo::frontend
