/*
 * Exercises the prompt shown on a disk error, first by calling critical_error_handler directly,
 * then through the file services with a drive that is not ready. Keys are queued before the call
 * because the handler reads them while it runs. The tests then look at the answer, the screen, the
 * beeps and the exit text. Ending the program shows up as a ProgramEnd exception, which lets a
 * test go on and check what was left behind.
 */
#include "core/control_flow.hpp"
#include "core/dos_hooks.hpp"
#include "terminal/critical_error.hpp"
#include "tests/setup/setup_fixture.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"
#include "transfer/dos_files.hpp"

#include <gtest/gtest.h>

namespace nelmo::core {
using terminal::critical_error_handler;

namespace {

using platform::CriticalAnswer;

// The keys are written in the notation of queue_keys, so "~Fi" is not three typed characters but
// F1 followed by i.
struct PromptCase {
    const char* what;
    std::string keys;
    CriticalAnswer answer;
    int beeps;
    std::vector<std::string> rows; // rows 1 on, as shown
};

// A wrong key costs one beep and a new prompt on the next row: "xr" leaves the x on row 2 and the
// accepted r on row 3. F1 echoes nothing, so its prompt row ends at the question mark.
const PromptCase prompt_cases[] = {
    {"r retries",
     "r",   CriticalAnswer::retry,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? r"}                           },
    {"R retries",
     "R",   CriticalAnswer::retry,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? R"}                           },
    {"a aborts",
     "a",   CriticalAnswer::abort,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? a"}                           },
    {"A aborts",
     "A",   CriticalAnswer::abort,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? A"}                           },
    {"i ignores",
     "i",   CriticalAnswer::ignore,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? i"}                           },
    {"I ignores",
     "I",   CriticalAnswer::ignore,
     0, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? I"}                           },
    {"a wrong key beeps and asks again",
     "xr",  CriticalAnswer::retry,
     1, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore? x", "Abort, Retry, Ignore? r"}},
    {"F1 is no answer",
     "~Fi", CriticalAnswer::ignore,
     1, {"Disk not ready or Hard disk error", "Abort, Retry, Ignore?", "Abort, Retry, Ignore? i"}  },
};

// The handler returns only for a, r or i in either case; other keys make it ask again.
struct CriticalErrorPromptTest : ::testing::TestWithParam<PromptCase> {};

TEST_P(CriticalErrorPromptTest, AsksUntilOneOfTheSixLetters) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    setup::queue_keys(term.platform.keys, c.keys);
    EXPECT_EQ(critical_error_handler(term.t, 0x00), c.answer);
    EXPECT_EQ(term.platform.beeps, c.beeps);
    // Row 0 stays empty because the message starts on a new line, below whatever the cursor was
    // on.
    EXPECT_EQ(term.trimmed_row(0), "");
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(term.trimmed_row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
    // With two rows expected, the text fills rows 1 and 2 and the cursor must end at row 3, column
    // 0.
    const int last = static_cast<int>(c.rows.size());
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{last + 1, 0})) << "line break after";
}

INSTANTIATE_TEST_SUITE_P(Answers, CriticalErrorPromptTest, ::testing::ValuesIn(prompt_cases),
                         testing::CaseName{});

// No key is queued: code 0x80 must return abort by itself, and the empty row 2 shows that no
// question was printed.
TEST(CriticalError, ADamagedAllocationTableAbortsWithoutAsking) {
    testing::TestTerminal term;
    EXPECT_EQ(critical_error_handler(term.t, 0x80), CriticalAnswer::abort);
    EXPECT_EQ(term.trimmed_row(1), "Fatal FAT Error. Program Terminating");
    EXPECT_EQ(term.trimmed_row(2), "");
}

// Ctrl-C gives no answer to return; the handler leaves by the exception, after the exit text has
// been written.
TEST(CriticalError, CtrlCAtThePromptEndsTheProgram) {
    testing::TestTerminal term;
    term.platform.keys.type("\003");
    EXPECT_THROW(critical_error_handler(term.t, 0x00), ProgramEnd);
    EXPECT_EQ(term.platform.exit_text, "NELMO Terminated...\n");
}

// ESC [7m turns on reverse video before the error, and 0x70, black on light grey, must appear on
// the first character of the message.
TEST(CriticalError, ThePromptTextObeysTheTerminalAttribute) {
    testing::TestTerminal term;
    term.receive("\033[7m");
    term.platform.keys.type("r");
    critical_error_handler(term.t, 0x00);
    EXPECT_EQ(term.cell(1, 0).attribute, 0x70);
}

// The control block holds the name as eight padded characters plus three of extension, which has
// to match PARAMS.DAT on the test disk. The file exists, so what gets in the way of an operation
// is the drive being not ready.
struct ThroughTheFileServices : ::testing::Test {
    testing::TestTerminal term;
    platform::FileControlBlock fcb = transfer::file_control_block("params  dat");
    void SetUp() override {
        term.platform.disk.files[R"(C:\PARAMS.DAT)"] = std::vector<std::uint8_t>(183, 0);
        term.platform.disk.drive_not_ready = 1;
    }
};

// One r is queued and one critical error counted, so the repeated attempt must find the drive
// ready and the file present.
TEST_F(ThroughTheFileServices, RetryRepeatsTheOperation) {
    term.platform.keys.type("r");
    EXPECT_TRUE(term.platform.files().find_file(fcb));
    EXPECT_EQ(term.platform.disk.critical_errors, 1);
}

// After Ignore the open still succeeds, although the drive reported an error.
TEST_F(ThroughTheFileServices, IgnoreLetsTheOperationGoOn) {
    term.platform.keys.type("i");
    EXPECT_TRUE(term.platform.files().open_file(fcb));
}

// Abort takes the same way out as Ctrl-C at the prompt, and the serial line must be shut down
// exactly once on the way.
TEST_F(ThroughTheFileServices, AbortEndsTheProgramThroughTheExitPath) {
    term.platform.keys.type("a");
    EXPECT_THROW(term.platform.files().find_file(fcb), ProgramEnd);
    EXPECT_EQ(term.platform.exit_text, "NELMO Terminated...\n");
    EXPECT_EQ(term.platform.com1.shut_down_count, 1);
}

// Outside the prompt Ctrl-C is an ordinary character: it is sent to the host and the program keeps
// running.
TEST(CtrlC, TypedAtTheTerminalGoesToTheHost) {
    testing::TestTerminal term;
    term.type("\003");
    EXPECT_EQ(term.sent(), "\003");
    EXPECT_EQ(term.platform.exit_text, "");
}

} // namespace
} // namespace nelmo::core
