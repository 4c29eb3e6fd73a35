// A recorded session played back as a line, on the virtual clock: each piece of the log
// reaches the terminal when its time in the timing file comes, scaled by the speed, and the
// line says when the next is due so the wait sleeps until then; a key pauses and the clock
// then moves nothing on; q, Ctrl-C and any key at the end leave.
#include "platform/posix/records/playback_line.hpp"

#include "platform/posix/lines/line_options.hpp"

#include "platform/virtual/virtual_platform.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The session: a header line, then four pieces (two at the same moment) and bytes the timing
// does not cover, which come with its last piece.
constexpr std::string_view log_text = "nelmo session log, a header line\n"
                                      "one"
                                      "two"
                                      "three"
                                      "four"
                                      "-tail";
constexpr std::string_view timing_text = "0.500000 3\n"
                                         "0.500000 3\n"
                                         "0.000000 5\n"
                                         "2.000000 4\n";

// Keys before the line is initialised go on to the rest of the frontend.
class RestOfKeys final : public KeyDiversion {
  public:
    bool take(Key key) override {
        taken.push_back(key);
        return true;
    }
    std::vector<Key> taken;
};

class PlaybackFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "nelmo-play.XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        write("log", log_text);
        write("timing", timing_text);
    }
    void TearDown() override {
        line.reset();
        fs::remove_all(dir);
    }

    void write(const char* name, std::string_view text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string path(const char* name) const { return (dir / name).string(); }

    // Opens the line on the files and starts it, as the terminal does, at the clock's now.
    void start(double speed = 1.0) {
        line = playback_line({path("log"), path("timing"), speed, [this] { return clock.now(); }})
                   .make(LineOptions{});
        ASSERT_EQ(line->open(), "");
        keys = line->drive_by_keys(&rest);
        ASSERT_NE(keys, nullptr);
        line->initialise(0x03);
        started_at = clock.now();
        line->service(started_at);
    }
    // The line served `since` the start, and what the terminal reads of it then; the wait
    // that follows the reading serves the line again.
    std::string at(Duration since) {
        clock.set(started_at + since);
        line->service(clock.now());
        std::string text = received();
        line->service(clock.now());
        return text;
    }
    std::string received() {
        std::string text;
        std::array<std::uint8_t, 4096> buffer{};
        while (const std::size_t n = line->receive_bytes(buffer)) {
            text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        }
        return text;
    }
    std::optional<Duration> next_due() const {
        const auto next = line->next_service();
        if (!next) return std::nullopt;
        return *next - started_at;
    }
    void press(std::uint8_t code) { ASSERT_TRUE(keys->take(Key{code, 0x10})); }

    fs::path dir;
    Attention attention;
    VirtualClock clock{attention};
    RestOfKeys rest;
    std::unique_ptr<PosixLine> line;
    KeyDiversion* keys = nullptr;
    TimePoint started_at{};
};

struct PaceCase {
    const char* what;
    double speed;
    std::vector<Duration> moments;             // since the start, in order
    std::vector<std::string_view> received;    // by each moment, since the one before
    std::vector<std::optional<Duration>> next; // the next piece due after each moment
};

const PaceCase pace_cases[] = {
    {"as recorded",
     1.0,                                 {499ms, 500ms, 999ms, 1s, 2999ms, 3s},
     {"", "one", "", "twothree", "", "four-tail"},
     {500ms, 1s, 1s, 3s, 3s, std::nullopt}                                                                               },
    {"twice as fast",
     2.0,                                 {250ms, 500ms, 1500ms},
     {"one", "twothree", "four-tail"},
     {500ms, 1500ms, std::nullopt}                                                                                       },
    {"half as fast",
     0.5,                                 {999ms, 1s, 5999ms, 6s},
     {"", "one", "twothree", "four-tail"},
     {1s, 2s, 6s, std::nullopt}                                                                                          },
    {"all at once when much faster", 1e6, {3us},                                 {"onetwothreefour-tail"}, {std::nullopt}},
};

class PlaybackPacing : public PlaybackFiles, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PlaybackPacing, DeliversEachPieceAtItsScaledTime) {
    const auto& c = GetParam();
    start(c.speed);
    EXPECT_EQ(received(), "") << "the header line is no part of the session";
    for (std::size_t i = 0; i < c.moments.size(); ++i) {
        EXPECT_EQ(at(c.moments[i]), c.received[i]) << "at " << c.moments[i].count() << " ns";
        EXPECT_EQ(next_due(), c.next[i]) << "after " << c.moments[i].count() << " ns";
    }
    EXPECT_EQ(line->word(), "End of the recording (3.0 s): a key leaves");
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackPacing, ::testing::ValuesIn(pace_cases),
                         nelmo::testing::CaseName{});

TEST_F(PlaybackFiles, KeyPausesTheClockAndAnotherPlaysOn) {
    start();
    EXPECT_EQ(line->word(), "Playing the recording (3.0 s): a key pauses, q leaves");
    EXPECT_EQ(at(600ms), "one");
    const auto generation = line->word_generation();
    press('x');
    EXPECT_NE(line->word_generation(), generation);
    EXPECT_EQ(line->word(), "Paused at 0.6 s of 3.0 s: a key plays on, q leaves");
    EXPECT_EQ(at(10s), "") << "the clock moves nothing on while paused";
    EXPECT_EQ(next_due(), std::nullopt) << "a paused line wakes no wait";
    EXPECT_FALSE(line->session_over());

    clock.set(started_at + 10600ms);
    press(' ');
    EXPECT_EQ(line->word(), "");
    EXPECT_EQ(next_due(), 11s) << "the rest of the wait for the next piece";
    EXPECT_EQ(at(10999ms), "");
    EXPECT_EQ(at(11s), "twothree");
    EXPECT_EQ(at(13s), "four-tail");
}

TEST_F(PlaybackFiles, EndIsToldOnceTheTerminalHasReadEverything) {
    start();
    clock.set(started_at + 3s);
    line->service(clock.now());
    EXPECT_EQ(line->word(), "Playing the recording (3.0 s): a key pauses, q leaves");
    EXPECT_EQ(received(), "onetwothreefour-tail");
    line->service(clock.now());
    EXPECT_EQ(line->word(), "End of the recording (3.0 s): a key leaves");
}

TEST_F(PlaybackFiles, KeysBeforeTheLineIsInitialisedGoToTheRest) {
    line = playback_line({path("log"), path("timing"), 1.0, [this] { return clock.now(); }})
               .make(LineOptions{});
    ASSERT_EQ(line->open(), "");
    keys = line->drive_by_keys(&rest);
    press('q');
    EXPECT_EQ(rest.taken.size(), 1U);
    EXPECT_FALSE(line->session_over());
    line->service(clock.now());
    EXPECT_EQ(received(), "") << "the playback starts once the line is initialised";
    EXPECT_EQ(next_due(), std::nullopt);
}

struct LeaveCase {
    const char* what;
    std::uint8_t key;
    Duration played; // since the start, before the key
    bool leaves;
};

const LeaveCase leave_cases[] = {
    {"q in the middle",           'q',  700ms, true },
    {"Q in the middle",           'Q',  700ms, true },
    {"Ctrl-C in the middle",      0x03, 700ms, true },
    {"another key in the middle", 'x',  700ms, false},
    {"any key at the end",        'x',  3s,    true },
};

class PlaybackLeaving : public PlaybackFiles, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PlaybackLeaving, LeavesOnItsKeys) {
    const auto& c = GetParam();
    start();
    at(c.played);
    press(c.key);
    EXPECT_EQ(line->session_over(), c.leaves);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlaybackLeaving, ::testing::ValuesIn(leave_cases),
                         nelmo::testing::CaseName{});

// A piece larger than a pipe holds reaches the terminal whole and in order, as the terminal
// reads it; while the pipe is full the line asks for no wake-up of its own.
TEST_F(PlaybackFiles, PieceLargerThanThePipeArrivesWhole) {
    std::string big;
    for (int i = 0; big.size() < 300'000; ++i)
        big += std::to_string(i) + ",";
    write("log", "header\n" + big);
    write("timing", "1.0 " + std::to_string(big.size()) + "\n");
    start();
    clock.set(started_at + 1s);
    std::string got;
    for (int round = 0; round < 100 && got.size() < big.size(); ++round) {
        line->service(clock.now());
        const auto next = line->next_service();
        EXPECT_TRUE(!next || *next > clock.now()) << "a wait that ends at once";
        got += received();
    }
    EXPECT_EQ(got, big);
}

TEST_F(PlaybackFiles, AnswersOfTheTerminalAreDropped) {
    start();
    for (const std::uint8_t byte : {'\033', 'Z'}) {
        line->transmit(byte);
        const auto event = line->next_event(true);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->cause, SerialEvent::Cause::transmitter_empty);
    }
    line->flush_output();
    EXPECT_TRUE(line->transmitter_empty());
    EXPECT_EQ(at(500ms), "one") << "the line stays up";
}

struct OpenCase {
    const char* what;
    const char* log;    // written when not null
    const char* timing; // written when not null
    const char* error;  // the start of the refusal
};

const OpenCase open_cases[] = {
    {"no log",             nullptr, "1 1\n",         "cannot read "},
    {"no timing file",     "h\nx",  nullptr,         "cannot read "},
    {"timing that is not", "h\nx",  "1 1\n1.5x 2\n", ""            },
};

class PlaybackOpening : public PlaybackFiles, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PlaybackOpening, RefusesWithTheFileAndTheReason) {
    const auto& c = GetParam();
    fs::remove(dir / "log");
    fs::remove(dir / "timing");
    if (c.log != nullptr) write("log", c.log);
    if (c.timing != nullptr) write("timing", c.timing);
    auto made = playback_line({path("log"), path("timing"), 1.0, {}}).make(LineOptions{});
    const std::string error = made->open();
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    const std::string named = c.log == nullptr ? path("log") : path("timing");
    EXPECT_NE(error.find(named), std::string::npos) << error;
    if (c.timing != nullptr && c.log != nullptr) {
        EXPECT_NE(error.find("line 2 is not timing"), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PlaybackOpening, ::testing::ValuesIn(open_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::platform::posix
