/*
 * Feeds timed bytes to a test terminal and compares the text log that comes out. The screen stamps
 * each completed line from the virtual clock and tells the log about lines, the log formats them
 * and passes text to a sink, here a lambda that appends to a string. Both connections to the
 * screen are made before the first byte arrives, and finish() at the end writes the completed
 * lines that are still on the screen.
 */
#include "platform/text_log.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Moment 0 of the virtual clock is 2027-01-02 08:30:00 on the wall.
std::chrono::sys_time<milliseconds> wall(TimePoint at) {
    using namespace std::chrono;
    // The clock's offset is added to that fixed date and time, so 61001 ms gives 08:31:01.001 on
    // the same day.
    return sys_days(year(2027) / 1 / 2) + 8h + 30min +
           duration_cast<milliseconds>(at.time_since_epoch());
}

struct Arrival {
    // An absolute moment on the virtual clock, not a delay after the previous arrival.
    int at_ms;
    const char* bytes;
};

struct TextCase {
    const char* what;
    TimestampFormat format;
    std::vector<Arrival> arrivals;
    std::string text; // the log at the end
};

// A line is stamped by its line feed, not by its first byte: "second" arrives at 2500 ms, its line
// feed at 2750 ms, and the log says 02.750. Text without a line feed is left out even at the end.
const TextCase text_cases[] = {
    {"lines with the time their line feed left them",
     TimestampFormat::time,
     {{1000, "first\r\n"}, {2500, "second\r"}, {2750, "\n"}, {4000, "no line feed yet"}},
     "[08:30:01.000] first\n[08:30:02.750] second\n"            },
    {"iso stamps carry the date",
     TimestampFormat::iso,
     {{61001, "one\r\n"}},
     "[2027-01-02T08:31:01.001] one\n"                          },
    {"delta stamps count from the line before",
     TimestampFormat::delta,
     {{1000, "a\r\n"}, {1250, "b\r\n"}, {3250, "c\r\n"}},
     "[+0.000] a\n[+0.250] b\n[+2.000] c\n"                     },
    {"the screen's glyphs as UTF-8, trailing blanks dropped",
     TimestampFormat::time,
     {{0, "\033(0lqk\033(B box  \r\n"}},
     "[08:30:00.000] \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 box\n"},
    {"a cleared screen writes its completed lines first",
     TimestampFormat::time,
     {{0, "cleared\r\n"}, {10, "\033[2J\033[Hafter\r\n"}},
     "[08:30:00.000] cleared\n[08:30:00.010] after\n"           },
    {"a full-screen program's rows drawn by cursor addressing are not in it",
     TimestampFormat::time,
     {{0, "\033[2J\033[1;1Hmenu one\033[2;1Hmenu two\033[3;1Hstatus"}, {5, "\033[2J"}},
     ""                                                         },
    {"a line longer than the screen is its rows, the wrap completing the first",
     TimestampFormat::time,
     {{0, "\033[?7h0123456789012345678901234567890123456789012345678901234567890123456789012345678"
          "9tail\r\n"}},
     "[08:30:00.000] "
     "01234567890123456789012345678901234567890123456789012345678901234567890123456789\n"
     "[08:30:00.000] tail\n"                                    },
};

class TextLogLines : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextLogLines, AreTheCompletedLinesWithTheirTimes) {
    nelmo::testing::TestTerminal term;
    std::string text;
    // The sink adds nothing, so the line breaks in the expected text come from the log itself. It
    // holds a reference to the string, which is therefore declared first and outlives the log.
    TextLog log(GetParam().format, wall, [&text](std::string_view line) { text += line; });
    term.t.video.stamp_lines_with(&term.platform.time);
    term.t.video.tell_lines_to(&log);
    for (const auto& arrival : GetParam().arrivals) {
        // The clock moves before the bytes go in, because the stamp is read while they are
        // processed.
        term.platform.time.set(TimePoint(milliseconds(arrival.at_ms)));
        term.receive(arrival.bytes);
    }
    log.finish(term.t.video);
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(TextLog, TextLogLines, ::testing::ValuesIn(text_cases),
                         nelmo::testing::CaseName{});

// Lines leave the top of the full screen in order, each with its own line feed's time, and the
// rest of the screen follows at the end; the history keeps the same times.
TEST(TextLog, ScrolledLinesKeepTheTimeOfTheirOwnLineFeed) {
    nelmo::testing::TestTerminal term;
    std::string text;
    TextLog log(TimestampFormat::delta, wall, [&text](std::string_view line) { text += line; });
    term.t.video.stamp_lines_with(&term.platform.time);
    term.t.video.tell_lines_to(&log);
    term.platform.history().set_limit(100);
    for (int n = 0; n < 30; ++n) {
        term.platform.time.set(TimePoint(milliseconds(100 * n)));
        term.receive("line " + std::to_string(n) + "\r\n");
    }
    // Taken before finish() to prove that some lines were still on the screen and are written only
    // at the end.
    const std::size_t written_before_end = text.size();
    log.finish(term.t.video);
    std::string expected = "[+0.000] line 0\n";
    for (int n = 1; n < 30; ++n)
        expected += "[+0.100] line " + std::to_string(n) + "\n";
    EXPECT_EQ(text, expected);
    EXPECT_LT(written_before_end, text.size());
    const auto& history = term.platform.history();
    ASSERT_GT(history.size(), 0u);
    EXPECT_EQ(history.completed_at(history.oldest()), TimePoint(0ms));
    // Lines are sent 100 ms apart from moment 0, so the entry with index n was completed at 100 *
    // n ms.
    EXPECT_EQ(history.completed_at(history.end() - 1),
              TimePoint(milliseconds(100 * static_cast<int>(history.end() - 1))));
}

} // namespace
} // namespace nelmo::platform
