/*
 * Feeds timed bytes into a LineTraffic and checks what a HexMonitor over it draws and which keys
 * it takes. The traffic splits bytes into runs by direction and quiet gaps, and runs into lines of
 * 16 bytes; the monitor turns those lines into rows of mark, direction, hex and text. The tests
 * open the monitor with its own key before they read frame(). The last test leaves the monitor out
 * and checks how the traffic numbers its lines once old ones are dropped.
 */
#include "frontend/hex_monitor.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nelmo::frontend {
namespace {

using namespace std::chrono_literals;
using platform::Key;
using platform::TimePoint;

// The bytes are a C string and are measured up to the first NUL, so an arrival cannot hold a zero
// byte.
struct Arrival {
    Direction direction;
    const char* bytes;
    int at_ms;
};

struct TrafficCase {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<std::string> rows; // the monitor's first rows, trailing blanks dropped
};

// A run's mark is its time in milliseconds, so the rows say which bytes began a run.
std::string mark(TimePoint at) {
    return "@" + std::to_string(
                     std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch())
                         .count());
}

// The gap counts from the run's latest bytes, not from its start: cd at 99 joins ab, while ef at
// 250 comes 151 ms after cd and starts a run. A line holds 16 bytes, so 20 bytes make a full line
// and one of four, and 2 + 30 bytes fill two lines exactly.
const TrafficCase traffic_cases[] = {
    {"a clear screen received",
     {{Direction::received, "\033[2J", 0}},
     {"@0           RX 1b 5b 32 4a                                     .[2J"}            },
    {"a key sent after it is a run of its own",
     {{Direction::received, "\033[2J", 0}, {Direction::sent, "k", 10}},
     {"@0           RX 1b 5b 32 4a                                     .[2J",
      "@10          TX 6b                                              k"}               },
    {"bytes soon after join the run, after a quiet gap start one",
     {{Direction::received, "ab", 0},
      {Direction::received, "cd", 99},
      {Direction::received, "ef", 250}},
     {"@0           RX 61 62 63 64                                     abcd",
      "@250         RX 65 66                                           ef"}              },
    {"a long run goes on to lines without a mark",
     {{Direction::received, "0123456789abcdefXY\r\n", 5}},
     {"@5           RX 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 0123456789abcdef",
      "             RX 58 59 0d 0a                                     XY.."}            },
    {"a chunk fills the newest line, then whole lines and no empty one after",
     {{Direction::received, "ab", 0}, {Direction::received, "cdefghijklmnopqrstuvwxyz012345", 10}},
     {"@0           RX 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 abcdefghijklmnop",
      "             RX 71 72 73 74 75 76 77 78 79 7a 30 31 32 33 34 35 qrstuvwxyz012345"}},
    {"bytes beyond ASCII are dots",
     {{Direction::received, "\x7f\x80\xff ~", 0}},
     {"@0           RX 7f 80 ff 20 7e                                  ... ~"}           },
};

std::string trimmed(const platform::Row& row) {
    std::string text;
    for (const auto& cell : row)
        text += static_cast<char>(cell.code);
    // On a blank row find_last_not_of() gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Traffic : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(Traffic, ShowsRunsWithDirectionAndTime) {
    LineTraffic traffic;
    platform::VideoMemory video;
    HexMonitor monitor(traffic, video, nullptr, mark);
    for (const auto& arrival : GetParam().arrivals) {
        const std::string_view bytes(arrival.bytes);
        traffic.add(arrival.direction,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    TimePoint(std::chrono::milliseconds(arrival.at_ms)));
    }
    // An ASSERT, since the rows below mean something only while the monitor is open.
    ASSERT_TRUE(monitor.take(Key{0, platform::posix::frontend_scan::hex_monitor}));
    const auto& frame = monitor.frame();
    const auto& rows = GetParam().rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(trimmed(frame[r]), rows[r]) << "row " << r;
    // The row after the expected ones must be blank, which catches a line too many.
    EXPECT_EQ(trimmed(frame[rows.size()]), "");
}

INSTANTIATE_TEST_SUITE_P(HexMonitor, Traffic, ::testing::ValuesIn(traffic_cases),
                         nelmo::testing::CaseName{});

// Stands behind the monitor and records the keys passed on. It returns true as the monitor does,
// so only seen tells which of the two got a key.
struct Keys final : platform::posix::KeyDiversion {
    bool take(Key key) override {
        seen.push_back(key);
        return true;
    }
    std::vector<Key> seen;
};

TEST(HexMonitor, TakesEveryKeyWhileOpenAndPassesTheRestOn) {
    LineTraffic traffic;
    platform::VideoMemory video;
    Keys next;
    HexMonitor monitor(traffic, video, &next, mark);
    const Key open{0, platform::posix::frontend_scan::hex_monitor};
    EXPECT_TRUE(monitor.take(Key{'a', 0}));
    EXPECT_EQ(next.seen, (std::vector<Key>{
                             Key{'a', 0}
    }));
    EXPECT_TRUE(monitor.take(open));
    EXPECT_TRUE(monitor.is_open());
    // Neither b nor the Esc that closes the monitor may reach next, so seen still holds just the a
    // from before.
    EXPECT_TRUE(monitor.take(Key{'b', 0}));
    EXPECT_TRUE(monitor.take(Key{0x1B, 0}));
    EXPECT_FALSE(monitor.is_open());
    EXPECT_EQ(next.seen.size(), 1u);
    // The opening key also closes.
    EXPECT_TRUE(monitor.take(open));
    EXPECT_TRUE(monitor.take(open));
    EXPECT_FALSE(monitor.is_open());
}

TEST(HexMonitor, KeepsTheNewestLinesAtTheBottomAndScrollsBack) {
    LineTraffic traffic;
    platform::VideoMemory video;
    HexMonitor monitor(traffic, video, nullptr, mark);
    const std::uint8_t byte = 'x';
    // A second between bytes is a quiet gap, so every byte gets a marked line of its own, @0 to
    // @99000.
    for (int i = 0; i < 100; ++i)
        traffic.add(Direction::received, std::span(&byte, 1), TimePoint(std::chrono::seconds(i)));
    monitor.take(Key{0, platform::posix::frontend_scan::hex_monitor});
    EXPECT_EQ(trimmed(monitor.frame()[HexMonitor::rows - 1]).substr(0, 7), "@99000 ");
    monitor.take(Key{0, platform::scan::page_up});
    EXPECT_EQ(trimmed(monitor.frame()[HexMonitor::rows - 1]).substr(0, 7), "@75000 ");
    monitor.take(Key{0, platform::scan::home});
    EXPECT_EQ(trimmed(monitor.frame()[0]).substr(0, 3), "@0 ");
    monitor.take(Key{0, platform::scan::end});
    EXPECT_EQ(trimmed(monitor.frame()[HexMonitor::rows - 1]).substr(0, 7), "@99000 ");
}

// The ring fills up to its size and then drops its oldest lines, each line still found by
// its index and its number.
TEST(LineTraffic, KeepsItsNewestLinesOnceItHasWrapped) {
    LineTraffic traffic;
    // Ten lines more than the ring holds, so numbers 0 to 9 are dropped and line(0) is number 10.
    const std::size_t total = LineTraffic::kept_lines + 10;
    for (std::size_t i = 0; i < total; ++i) {
        // The value wraps after 255, which does no harm, as it is compared with the newest line
        // alone.
        const auto byte = static_cast<std::uint8_t>(i);
        traffic.add(i % 2 == 0 ? Direction::received : Direction::sent, std::span(&byte, 1),
                    TimePoint(std::chrono::seconds(i)));
        const std::size_t held = std::min(i + 1, LineTraffic::kept_lines);
        ASSERT_EQ(traffic.size(), held);
        ASSERT_EQ(traffic.line(held - 1).bytes[0], byte) << "the newest last, line " << i;
    }
    // end() counts every line added, not those held, so a line keeps its number when older ones
    // go.
    EXPECT_EQ(traffic.end(), total);
    EXPECT_EQ(traffic.line(0).time, TimePoint(std::chrono::seconds(10)));
    EXPECT_EQ(traffic.numbered(10).time, TimePoint(std::chrono::seconds(10)));
    // Odd numbers were sent, so this check needs total, and with it kept_lines, to be even.
    EXPECT_EQ(traffic.numbered(total - 1).direction, Direction::sent);
}

} // namespace
} // namespace nelmo::frontend
