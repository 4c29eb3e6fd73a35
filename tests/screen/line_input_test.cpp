/*
 * Feeds read_line from a key queue filled before the call, then checks what it returned and what
 * it left behind: the echo on the screen, the cursor, the number of beeps and the emptied queue.
 * Since read_line blocks for nothing here, each typed string has to hold the key that ends the
 * call, either Enter or Ctrl-C. The table drives the editing rules, and a separate test covers the
 * exit by exception.
 */
#include "screen/line_input.hpp"

#include "core/control_flow.hpp"
#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

namespace nelmo::screen {
namespace {

struct LineCase {
    const char* what;
    // Counts the place of the closing Enter too, so a limit of 2 leaves room for one character.
    std::size_t max_count;
    const char* typed; // "\x01" stands for F1, an extended key
    const char* text;
    const char* echo;
    int beeps;
};

class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, EchoesEditsAndEndsAtEnter) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.video.set_cursor(0, 5, 3);
    for (const char* p = c.typed; *p != '\0'; ++p) {
        if (*p == '\x01') {
            term.platform.keys.press(platform::scan::f1);
        } else {
            term.platform.keys.type(std::string_view(p, 1));
        }
    }
    const int beeps_before = term.platform.beeps;
    EXPECT_EQ(read_line(term.t, c.max_count), c.text) << c.what;
    const std::string echo = c.echo;
    // The echo starts at column 3, where the cursor was set, so the row reads back with three
    // blanks in front.
    EXPECT_EQ(term.trimmed_row(5), echo.empty() ? "" : "   " + echo) << c.what;
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{5, 0})) << c.what << ": the CR is echoed";
    EXPECT_EQ(term.platform.beeps - beeps_before, c.beeps) << c.what;
    EXPECT_TRUE(term.platform.keys.keys.empty()) << c.what;
}

// With limit 2, "yes" keeps the y and beeps for e and for s, and Enter is still accepted.
// Backspace on an empty line is silent.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLine,
                         ::testing::ValuesIn(std::vector<LineCase>{
                             {"text",                          66, "REPORT.TXT\r", "REPORT.TXT", "REPORT.TXT", 0},
                             {"Enter alone",                   66, "\r",           "",           "",           0},
                             {"Backspace takes the last back", 66, "ab\bc\r",      "ac",         "ac",         0},
                             {"DEL is Backspace too",          66, "ab\x7f\r",     "a",          "a",          0},
                             {"Backspace at the start",        66, "\ba\r",        "a",          "a",          0},
                             {"full line beeps",               2,  "yes\r",        "y",          "y",          2},
                             {"room again after Backspace",    2,  "y\bn\r",       "n",          "n",          0},
                             {"controls are refused",          66, "a\tb\033\r",   "ab",         "ab",         2},
                             {"extended keys are refused",     66, "a\x01\r",      "a",          "a",          1},
}),
                         testing::CaseName{});

TEST(ReadLine, CtrlCEndsTheProgram) {
    testing::TestTerminal term;
    // No Enter follows, so only the Ctrl-C can end the call.
    term.platform.keys.type("ab\003");
    EXPECT_THROW(read_line(term.t, 66), core::ProgramEnd);
}

} // namespace
} // namespace nelmo::screen
