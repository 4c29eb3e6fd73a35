// The frontend's own keys: the help opens over the screen and the key that closes it reaches
// nobody; the modem keys reach the line and their result shows for a moment over the status
// row; none of it is written into the video memory.
#include "frontend/session_frontend.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::frontend {
namespace {

using namespace std::chrono_literals;
using platform::posix::FlowControl;
namespace fs = platform::posix::frontend_scan;

Key frontend_key(std::uint8_t scan) {
    return Key{0, scan};
}

std::string text_of(const platform::Row& row) {
    std::string text;
    for (const auto& cell : row)
        text += static_cast<char>(cell.code);
    // Stops at an empty text, so a blank row gives "" and back() is not called on nothing.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Looks at one row at a time, so a text that runs over a row's end is not found.
bool frame_shows(const platform::PageCells& frame, std::string_view text) {
    for (const auto& row : frame) {
        if (text_of(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// Plays the session around the frontend: it records keys and beeps, and gives answers the tests
// can set. The clock stands still, so a test moves time on by the value it hands to refresh().
class Hooks final : public SessionHooks {
  public:
    // Hands out a copy as view is now, so a change to hooks.view shows once the frontend asks
    // again.
    LineView line_view() override { return view; }
    std::optional<OutputLines> press_modem_key(ModemKey key) override {
        pressed.push_back(key);
        return answer;
    }
    TimePoint now() override { return clock; }
    void beep() override { ++beeps; }

    LineView view{0, "/dev/ttyUSB0", "serial device", {}};
    // DTR off and RTS on, whichever key is pressed; nullopt stands for a line without these
    // outputs.
    std::optional<OutputLines> answer = OutputLines{false, true};
    std::vector<ModemKey> pressed;
    int beeps = 0;
    TimePoint clock = TimePoint{} + 1h;
};

class Frontend : public ::testing::Test {
  protected:
    // Writes one text at the top of the screen and one on the status row, moving the cursor on by
    // hand after each cell. The copy in before is taken last, so tests can compare the video
    // memory with it.
    void SetUp() override {
        video.set_cursor(platform::terminal_page, 0, 0);
        for (const char c : std::string("host output")) {
            video.write_cells(platform::terminal_page, static_cast<std::uint8_t>(c), 0x07);
            const auto at = video.get_cursor(platform::terminal_page);
            video.set_cursor(platform::terminal_page, at.row, at.column + 1);
        }
        video.set_cursor(platform::terminal_page, platform::status_row, 0);
        for (const char c : std::string("ON LINE")) {
            video.write_cells(platform::terminal_page, static_cast<std::uint8_t>(c), 0x07);
            const auto at = video.get_cursor(platform::terminal_page);
            video.set_cursor(platform::terminal_page, at.row, at.column + 1);
        }
        before = video.cells(platform::terminal_page);
    }

    platform::History history;
    platform::VideoMemory video;
    platform::posix::HostTerminal host;
    platform::posix::KeyDecoder keys;
    // Refers to the four members above, and frontend to this one, so the order of declaration has
    // to stay.
    HistoryFrontend history_view{history, video, host, keys};
    Hooks hooks;
    SessionFrontend frontend{history_view, video, hooks};
    platform::PageCells before{};
};

TEST_F(Frontend, TheHelpCoversTheScreenUntilAnyKeyWhichNobodyElseGets) {
    EXPECT_FALSE(frontend.take(Key{'x', 0})) << "closed: ordinary keys are the terminal's";
    EXPECT_TRUE(frontend.take(frontend_key(fs::help)));
    ASSERT_TRUE(frontend.covers_screen());
    const auto& frame = frontend.frame();
    EXPECT_TRUE(frame_shows(frame, "NELMO help"));
    EXPECT_TRUE(frame_shows(frame, "Ctrl-F8 quit"));
    EXPECT_FALSE(frame_shows(frame, "host output"));
    // SetUp() wrote ON LINE on the status row only; the help repeats it a row higher.
    EXPECT_EQ(text_of(frame[platform::last_terminal_row]), "ON LINE")
        << "the status row, also for a terminal without row 25";
    EXPECT_EQ(frontend.cursor_style(), CursorStyle::hidden);
    // The same x that was refused while the help was closed is now taken, and it does no more than
    // close it.
    EXPECT_TRUE(frontend.take(Key{'x', 0})) << "the closing key is taken";
    EXPECT_FALSE(frontend.covers_screen());
    EXPECT_EQ(video.cells(platform::terminal_page), before) << "the video memory is untouched";
    EXPECT_TRUE(hooks.pressed.empty());
}

TEST_F(Frontend, TheHelpFollowsTheLine) {
    frontend.take(frontend_key(fs::help));
    // The generation tells the painter whether the frame changed, so it has to stay the same when
    // a refresh finds the same line.
    const auto generation = frontend.generation();
    frontend.refresh(hooks.clock);
    EXPECT_EQ(frontend.generation(), generation) << "nothing changed, nothing to paint";
    // The time given to refresh() is the same as before, so the line's new count alone makes the
    // difference.
    hooks.view.report.bytes_in = 5;
    frontend.refresh(hooks.clock);
    EXPECT_NE(frontend.generation(), generation);
    EXPECT_TRUE(frame_shows(frontend.frame(), "5 bytes in"));
}

struct ModemKeyCase {
    const char* what;
    std::uint8_t scan;
    ModemKey key;
    const char* notice;
};

class ModemKeys : public Frontend, public ::testing::WithParamInterface<ModemKeyCase> {};

TEST_P(ModemKeys, ReachTheLineAndShowTheLinesForAMoment) {
    const auto& c = GetParam();
    EXPECT_TRUE(frontend.take(frontend_key(c.scan)));
    // One press must reach the hooks exactly once.
    EXPECT_EQ(hooks.pressed, std::vector<ModemKey>{c.key});
    ASSERT_TRUE(frontend.covers_screen());
    // text_of() drops the blanks at the end, so this puts the notice at the right of the row.
    EXPECT_TRUE(text_of(frontend.frame()[platform::status_row]).ends_with(c.notice))
        << text_of(frontend.frame()[platform::status_row]);
    // Unlike the help, a notice leaves the rest of the screen in view.
    EXPECT_TRUE(text_of(frontend.frame()[0]).starts_with("host output"));
    // Tells the caller when to refresh again. The notice is still there 1 ms before that time and
    // gone at the time itself.
    EXPECT_EQ(frontend.next_change(), hooks.clock + notice_time);
    frontend.refresh(hooks.clock + notice_time - 1ms);
    EXPECT_TRUE(frontend.covers_screen());
    frontend.refresh(hooks.clock + notice_time);
    EXPECT_FALSE(frontend.covers_screen());
    EXPECT_EQ(video.cells(platform::terminal_page), before);
}

// Both toggles expect the same text because the notice shows the lines as the hooks report them,
// not what the key was meant to do. The pulse puts its name in front.
const ModemKeyCase modem_key_cases[] = {
    {"toggle DTR", fs::toggle_dtr, ModemKey::toggle_dtr, "DTR off  RTS on"           },
    {"toggle RTS", fs::toggle_rts, ModemKey::toggle_rts, "DTR off  RTS on"           },
    {"pulse DTR",  fs::pulse_dtr,  ModemKey::pulse_dtr,  "DTR pulse: DTR off  RTS on"},
};

INSTANTIATE_TEST_SUITE_P(Keys, ModemKeys, ::testing::ValuesIn(modem_key_cases),
                         nelmo::testing::CaseName{});

TEST_F(Frontend, AModemKeyOnALineWithoutModemLinesBeeps) {
    // Has to come before the key, as the answer is read when the key is pressed.
    hooks.answer.reset();
    frontend.take(frontend_key(fs::toggle_dtr));
    EXPECT_EQ(hooks.beeps, 1);
    EXPECT_TRUE(
        text_of(frontend.frame()[platform::status_row]).ends_with("no DTR or RTS on this line"));
}

struct StateCase {
    const char* what;
    LineView line;
    std::vector<std::string> rows;
};

class LineState : public ::testing::TestWithParam<StateCase> {};

TEST_P(LineState, DescribesTheLine) {
    EXPECT_EQ(line_state_text(GetParam().line), GetParam().rows);
}

// Port 0 is COM1. In the first case DTR is on and RTS off, and 0xB0 reads as CTS, DSR and CD on
// with RI off. In the second the outputs are nullopt, so DTR and RTS appear in neither list; an
// empty format and no flow control are left out, and an empty lock text becomes "No lock".
const StateCase state_cases[] = {
    {"a device with its lines and lock",
     {0,
      "/dev/ttyUSB0",
      "serial device",
      {true, "115200 8N1", OutputLines{true, false}, FlowControl::rts_cts, 0xB0, 2048, 17,
       "flock and /var/lock/LCK..ttyUSB0", ""}},
     {"COM1 /dev/ttyUSB0 (serial device), up, 115200 8N1, flow control RTS/CTS; 2048 bytes in, "
      "17 out",
      "On: DTR CTS DSR CD   Off: RTS RI   Locked: flock and /var/lock/LCK..ttyUSB0"}},
    {"a program that ended, on COM2",
     {1, "exec:sh", "program", {false, "", std::nullopt, std::nullopt, 0x00, 3, 0, "", ""}},
     {"COM2 exec:sh (program), down; 3 bytes in, 0 out",
      "On: none   Off: CTS DSR CD RI   No lock"}                                    },
};

INSTANTIATE_TEST_SUITE_P(Cases, LineState, ::testing::ValuesIn(state_cases),
                         nelmo::testing::CaseName{});

TEST(LineKind, ByThePrefix) {
    EXPECT_EQ(line_kind("exec:sh"), "program");
    EXPECT_EQ(line_kind("rfc2217:host:2000"), "port server's port");
    // A name with neither prefix counts as a device.
    EXPECT_EQ(line_kind("/dev/ttyUSB0"), "serial device");
}

} // namespace
} // namespace nelmo::frontend
