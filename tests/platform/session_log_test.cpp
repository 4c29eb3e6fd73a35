/*
 * Runs the session log against real files in a temporary directory and reads back what landed on
 * disk. A table checks the text of one timing line by itself; the fixture tests then drive one log
 * through opening, receiving, sending, flushing and closing. Each time is passed in by the test,
 * so the expected timings are exact and no test waits on a clock.
 */
#include "platform/posix/records/session_log.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads raw characters, so NUL, CR and escape bytes survive; a file that cannot be opened
    // reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// An empty name means that file is not wanted.
SessionLogOptions files(std::string received, std::string sent, std::string timing) {
    SessionLogOptions options;
    options.received = std::move(received);
    options.sent = std::move(sent);
    options.timing = std::move(timing);
    return options;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct TimingCase {
    const char* what;
    Duration since_last;
    std::size_t bytes;
    const char* line;
};

// Fractions are cut, not rounded: 999ns would round to 0.000001 but must give 0.000000.
const TimingCase timing_cases[] = {
    {"at once",                         0ns,        3,    "0.000000 3\n"   },
    {"microseconds kept to six places", 1234567us,  4096, "1.234567 4096\n"},
    {"below a microsecond is zero",     999ns,      1,    "0.000000 1\n"   },
    {"minutes are seconds",             125s + 5us, 12,   "125.000005 12\n"},
};

class TimingLine : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingLine, IsScriptsFormat) {
    EXPECT_EQ(timing_line(GetParam().since_last, GetParam().bytes), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(SessionLog, TimingLine, ::testing::ValuesIn(timing_cases),
                         nelmo::testing::CaseName{});

class SessionLogFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelmo-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since leftover files would change the
        // append tests.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    SessionLog log;
    TimePoint start{100s};
};

TEST_F(SessionLogFiles, TimedLogOpensWithHeaderAndTimesEachPiece) {
    std::ofstream(dir / "log") << "an earlier recording";
    ASSERT_EQ(log.open(files(path("log"), "", path("timing")), "header line\n", start), "");
    // Each time counts from the piece before, the first from the opening: 250ms gives 0.250000,
    // then 1250ms - 250ms gives 1.000000 for the four bytes of the escape sequence. The key sent
    // at 2s leaves no line.
    log.received(bytes_of("abc"), start + 250ms);
    log.received(bytes_of("\033[2J"), start + 1250ms);
    log.sent('x', start + 2s);
    EXPECT_EQ(log.close(), "");
    EXPECT_EQ(contents(dir / "log"), "header line\nabc\033[2J");
    EXPECT_EQ(contents(dir / "timing"), "0.250000 3\n1.000000 4\n");
}

TEST_F(SessionLogFiles, UntimedLogsAppendAndKeepSentApart) {
    std::ofstream(dir / "log") << "before|";
    ASSERT_EQ(log.open(files(path("log"), path("sent"), ""), "header line\n", start), "");
    log.received(bytes_of("from the host"), start);
    log.sent('k', start);
    log.sent('\r', start);
    log.received(bytes_of(std::string_view("\0\177", 2)), start);
    log.flush();
    // The explicit length keeps the NUL in the comparison: 7 bytes already there, 13 of text and 2
    // control bytes make 22. No header is written when there is no timing file.
    EXPECT_EQ(contents(dir / "log"), std::string("before|from the host\0\177", 22));
    EXPECT_EQ(contents(dir / "sent"), "k\r");
    EXPECT_EQ(log.close(), "");
}

TEST_F(SessionLogFiles, FileThatCannotBeOpenedRefusesTheStart) {
    const std::string error = log.open(files(path("missing/log"), "", ""), "", start);
    EXPECT_NE(error.find("cannot open " + path("missing/log")), std::string::npos) << error;
}

// /dev/full refuses every write with ENOSPC, as a full disk does.
TEST_F(SessionLogFiles, FullDiskIsToldOnceAndStopsOnlyThatFile) {
    ASSERT_EQ(log.open(files("/dev/full", path("sent"), ""), "", start), "");
    log.received(bytes_of("lost"), start);
    log.sent('k', start);
    // Opening /dev/full succeeds, so the error shows only once the bytes are really written; the
    // flush forces that before the failure is asked for.
    log.flush();
    const auto failure = log.take_failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("cannot write /dev/full: No space left on device"), std::string::npos)
        << *failure;
    log.received(bytes_of("more"), start);
    log.flush();
    EXPECT_FALSE(log.take_failure().has_value());
    log.sent('j', start);
    const std::string words = log.close();
    EXPECT_NE(words.find("session log: cannot write /dev/full"), std::string::npos) << words;
    // The first newline is also the last character, so the message is exactly one line.
    EXPECT_EQ(words.find('\n'), words.size() - 1) << words;
    EXPECT_EQ(contents(dir / "sent"), "kj");
}

} // namespace
} // namespace nelmo::platform::posix
