/*
 * Runs the real start-up, from the first notice to the exit, and checks screen, disk, serial lines
 * and the noted DOS states on the way. The StartUp fixture turns the program's waits into a
 * script: each time input runs dry, the next action in at_idle checks the state or queues more
 * input, and an empty script asks for termination. start_up returns only when the program has
 * ended, so checks of the running terminal belong in an action, while checks after it see what the
 * exit left behind. Refusal reuses the fixture with one prepared fault for each case.
 */
#include "core/control_flow.hpp"
#include "core/settings_record.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/scan_codes.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "terminal/startup.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace nelmo::terminal {

using namespace core;
namespace {

using Bytes = std::vector<std::uint8_t>;

using namespace platform::scan;
constexpr const char* notice_end = "Press any key to continue....";
constexpr const char* terminated = "NELMO Terminated...\n";

// Gives the bytes of a PARAMS.DAT that holds the built-in record after one change. An empty change
// yields a plain file that start-up accepts.
Bytes file_with(const std::function<void(SettingsRecord&)>& change) {
    auto record = built_in_settings();
    change(record);
    const auto image = settings_image(record);
    return Bytes(image.begin(), image.end());
}

// The real start-up on the virtual platform. Each time the program waits with nothing to come,
// the next action runs (it may look at the state, queue keys or bytes, or throw); with none
// left, a termination is requested, so start_up returns through the exit path.
struct StartUp : ::testing::Test {
    // Must be declared before t, which is constructed from it and refers to it; members are
    // destroyed in reverse order, so the terminal also goes first.
    platform::VirtualPlatform platform;
    Terminal t{platform};
    std::deque<std::function<void()>> at_idle;

    void SetUp() override {
        platform.on_starved = [this] {
            if (at_idle.empty()) {
                platform.terminate = true;
                return;
            }
            // Taken off the queue before it runs, so each action runs once even if it throws, and
            // the next dry moment finds the one after it.
            const auto action = std::move(at_idle.front());
            at_idle.pop_front();
            action();
        };
    }
    Ending start() { return start_up(t); }
    std::string row(int r) const {
        std::string text = platform::row_text(t.video, 0, r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // Looks for the text inside single rows, the status line included; a text that continues on
    // the next row is not found.
    bool screen_shows(std::string_view text) const {
        for (int r = 0; r < platform::screen_rows; ++r) {
            if (row(r).find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Null while the file does not exist. The pointer leads into the virtual disk itself, so it
    // holds only until the file is erased.
    Bytes* params() {
        const auto found = platform.disk.files.find(R"(C:\PARAMS.DAT)");
        return found == platform.disk.files.end() ? nullptr : &found->second;
    }
};

TEST_F(StartUp, FirstStartShowsTheNoticeCreatesParamsAndRuns) {
    bool notice_seen = false;
    at_idle.push_back([&] {
        notice_seen = screen_shows(notice_end);
        platform.keys.press(f1);
    });
    // Set inside the action and checked after start(), because an action that was not reached
    // would take its checks with it and the test would pass without them.
    bool running = false;
    at_idle.push_back([&] {
        running = true;
        EXPECT_FALSE(screen_shows(notice_end)) << "notice erased";
        EXPECT_EQ(row(24).substr(0, 13), "ON LINE  V7.0");
        EXPECT_EQ(t.settings.line_parameters, 0x42);
        // Comparing the whole list also shows that the line was set up exactly once.
        EXPECT_EQ(platform.com1.initialisations, Bytes{0x42});
        EXPECT_TRUE(t.startup.handlers_installed);
        EXPECT_EQ(t.video.get_cursor(0), (platform::CursorPosition{0, 0}));
    });
    // The script is empty after the second action, so the next wait requests termination and
    // start-up returns this ending.
    EXPECT_EQ(start(), Ending::terminated);
    EXPECT_TRUE(notice_seen);
    EXPECT_TRUE(running);
    EXPECT_TRUE(platform.com1.sent.empty()) << "F1 at the notice sends nothing";
    ASSERT_NE(params(), nullptr);
    EXPECT_EQ(params()->size(), settings_size);
    EXPECT_EQ(platform.exit_text, terminated);
    EXPECT_EQ(platform.com1.shut_down_count, 1);
}

TEST_F(StartUp, EachSettingsFileGivesOneBeepOrTwoWhenItIsCreated) {
    struct Case {
        bool params_there;
        bool dialer_there;
        int beeps;
    };
    // A file that is there costs one beep and a file that has to be created two, so the four cases
    // add up to 2+2, 1+2, 2+1 and 1+1.
    for (const Case c : {
             Case{false, false, 4},
             Case{true,  false, 3},
             Case{false, true,  3},
             Case{true,  true,  2},
    }) {
        // Each case needs a disk and a beep count of its own, so the platform and terminal of the
        // fixture stay unused here.
        platform::VirtualPlatform p;
        if (c.params_there) p.disk.files[R"(C:\PARAMS.DAT)"] = file_with([](auto&) {});
        if (c.dialer_there) p.disk.files[R"(C:\DIALER.DAT)"] = Bytes(720, '-');
        p.keys.type("x");
        int beeps_when_running = -1;
        p.on_starved = [&] {
            // Noted at the first idle moment, before termination is requested, so that nothing the
            // exit does can add to the count. The starting value of -1 would show that this point
            // was not reached.
            beeps_when_running = p.beeps;
            p.terminate = true;
        };
        Terminal term{p};
        start_up(term);
        EXPECT_EQ(beeps_when_running, c.beeps) << c.params_there << c.dialer_there;
        EXPECT_EQ(p.disk.files.at(R"(C:\PARAMS.DAT)").size(), settings_size);
        EXPECT_EQ(p.disk.files.at(R"(C:\DIALER.DAT)").size(), 720u);
    }
}

TEST_F(StartUp, PowerOnLeavesTheStateOfARealStartWithTheBuiltInRecord) {
    // Ties the shortcut used by the other tests to the real thing: if power_on and start_up drift
    // apart, tests built on TestTerminal would run in a state no real start produces.
    testing::TestTerminal powered;
    platform.keys.type("x");
    std::vector<std::string> rows;
    at_idle.push_back([&] {
        // The records are compared as their file images, byte by byte, so a newly added setting is
        // covered without a change here as soon as it is part of the image.
        const auto live = settings_image(t.settings);
        const auto built_in = settings_image(powered.t.settings);
        EXPECT_TRUE(std::equal(live.begin(), live.end(), built_in.begin()));
        for (int r = 0; r < platform::screen_rows; ++r) {
            auto live_row = platform::row_text(t.video, 0, r);
            auto powered_row = powered.row(r);
            if (r == 24) { // the clock has moved on while the real start waited
                live_row.replace(50, 8, 8, ' ');
                powered_row.replace(50, 8, 8, ' ');
            }
            EXPECT_EQ(live_row, powered_row) << "row " << r;
        }
        EXPECT_EQ(t.video.get_cursor(0), powered.cursor());
        EXPECT_EQ(t.video.cursor_shape(), powered.t.video.cursor_shape());
        // Compares the pointers, so both terminals must use the very same table and not just equal
        // ones.
        EXPECT_EQ(t.emulator.key_table, powered.t.emulator.key_table);
        EXPECT_EQ(t.emulator.current_attribute, powered.t.emulator.current_attribute);
        EXPECT_EQ(t.port.uart_base, powered.t.port.uart_base);
        EXPECT_EQ(t.setup.com_port_digit, powered.t.setup.com_port_digit);
        EXPECT_EQ(t.startup.handlers_installed, powered.t.startup.handlers_installed);
    });
    start();
}

// One value for each way in which start-up is made to refuse; prepare turns it into a state of the
// disk or the machine.
enum class Fault : std::uint8_t {
    old_version,
    short_params,
    forty_columns,
    com1_absent,
    com2_chosen_and_absent,
    params_not_created,
    params_not_opened,
    short_dialer,
};

struct RefusalCase {
    const char* what;
    Fault fault;
    // The complete text expected at the exit, line ends included; the test derives the part it
    // looks for on the screen from it.
    const char* exit_text;
};

const RefusalCase refusal_cases[] = {
    {"old version",                  Fault::old_version,
     "Found old version of PARAMS.DAT file.\nDelete it and restart NELMO\n"                                   },
    {"short file",                   Fault::short_params,           "USER MEMORY File Access Error\n"         },
    {"40-column display",            Fault::forty_columns,          "Emulator Requires an 80 Column Display\n"},
    {"COM1 absent",                  Fault::com1_absent,
     "COM1 Has No Serial Line - Start NELMO With --com1 To Give It One\n"                                     },
    {"COM2 chosen and absent",       Fault::com2_chosen_and_absent,
     "COM2 Has No Serial Line - Start NELMO With --com2 To Give It One\n"                                     },
    {"PARAMS.DAT cannot be created", Fault::params_not_created,     "Disk Directory Full\n"                   },
    {"PARAMS.DAT cannot be opened",  Fault::params_not_opened,
     "Error While Opening USER MEMORY File\n"                                                                 },
    {"short DIALER.DAT",             Fault::short_dialer,           "Dialing Directory Access Error\n"        },
};

// Sets up one fault before the start. Where a later step is meant to fail, the files that come
// before it are made valid, so that start-up gets that far and the expected message is the one
// given.
void prepare(Fault fault, platform::VirtualPlatform& p) {
    auto& files = p.disk.files;
    switch (fault) {
    case Fault::old_version:
        files[R"(C:\PARAMS.DAT)"] = file_with([](auto& r) { r.version = 0x65; });
        return;
    case Fault::short_params: files[R"(C:\PARAMS.DAT)"] = Bytes(100, 0); return;
    case Fault::forty_columns: p.pc.equipment = 0x0210; return;
    case Fault::com1_absent: p.pc.com_addresses[0] = 0; return;
    case Fault::com2_chosen_and_absent:
        // Both halves are needed: the line is missing and the file selects it, com_port counting
        // from zero. Without the file, start-up would take COM1, which is present.
        p.pc.com_addresses[1] = 0;
        files[R"(C:\PARAMS.DAT)"] = file_with([](auto& r) { r.com_port = 1; });
        return;
    // PARAMS.DAT is not on the disk, so start-up has to create it and meets the failure there.
    case Fault::params_not_created: p.disk.fail_create = true; return;
    case Fault::params_not_opened:
        // The file has to exist, or start-up would try to create it and give the other message.
        files[R"(C:\PARAMS.DAT)"] = file_with([](auto&) {});
        p.disk.fail_open = true;
        return;
    case Fault::short_dialer:
        // A valid PARAMS.DAT leaves the 100-byte dialing file as the only thing wrong; an accepted
        // one has 720 bytes.
        files[R"(C:\PARAMS.DAT)"] = file_with([](auto&) {});
        files[R"(C:\DIALER.DAT)"] = Bytes(100, '-');
        return;
    }
}

// StartUp is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring a second Test base.
struct Refusal : StartUp, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, EndsWithItsMessageAndPutsBackWhatItChanged) {
    const auto& c = GetParam();
    prepare(c.fault, platform);
    // Verify and the cursor shape get known values before the start, the shape differing from the
    // one used while running, so the checks below can tell a state that was put back from one left
    // changed.
    platform.pc.verify_state = false;
    t.video.set_cursor_shape(0x0D0E);
    platform.keys.type("x");
    EXPECT_EQ(start(), Ending::refused) << "the exit status says so";
    EXPECT_EQ(platform.exit_text, c.exit_text);
    const std::string text = c.exit_text;
    // screen_shows works on one row, so only the first line of the message is looked for, cut to
    // 30 characters; shorter ones such as "Disk Directory Full" are used whole.
    const std::string first_line = text.substr(0, text.find('\n'));
    EXPECT_TRUE(screen_shows(first_line.substr(0, 30))) << "shown on the screen too";
    EXPECT_EQ(t.video.cursor_shape(), 0x0D0E);
    EXPECT_FALSE(platform.pc.verify_state);
    // Refusal comes before the line is set up or the handlers are installed, so there is nothing
    // of either to undo.
    EXPECT_TRUE(platform.com1.initialisations.empty()) << "no UART touched";
    EXPECT_FALSE(t.startup.handlers_installed);
}

INSTANTIATE_TEST_SUITE_P(Starts, Refusal, ::testing::ValuesIn(refusal_cases), testing::CaseName{});

TEST_F(StartUp, ComPortTwoFromTheFileSelectsThatLine) {
    platform.disk.files[R"(C:\PARAMS.DAT)"] = file_with([](auto& r) { r.com_port = 1; });
    platform.keys.type("x");
    at_idle.push_back([&] {
        // All of these follow from the one field in the file. The mask values belong to IRQ 3:
        // 0x08 is bit 3 and 0xF7 is its complement, and the digit shown to the user is the index
        // plus one.
        EXPECT_EQ(t.port.port_index, 1);
        EXPECT_EQ(t.port.uart_base, 0x2F8);
        EXPECT_EQ(t.port.irq_number, 3);
        EXPECT_EQ(t.port.irq_unmask_value, 0xF7);
        EXPECT_EQ(t.port.irq_mask_bit, 0x08);
        EXPECT_EQ(t.setup.com_port_digit, '2');
    });
    start();
    EXPECT_EQ(platform.com2.initialisations.size(), 1u);
    // The line that was not chosen must be left alone.
    EXPECT_TRUE(platform.com1.initialisations.empty());
}

TEST_F(StartUp, DosStatesAreNotedAndPutBackAtTheExit) {
    platform.pc.break_state = true;
    platform.pc.verify_state = false;
    t.video.set_cursor_shape(0x0D0E);
    platform.keys.type("x");
    at_idle.push_back([&] {
        EXPECT_TRUE(platform.pc.verify_state) << "write-verify on while running";
        EXPECT_EQ(t.video.cursor_shape(), 0x0607);
        // Changed while the program runs, so that finding it true at the end proves a restore;
        // left as it was, the check would pass even if the exit did nothing.
        platform.pc.break_state = false;
    });
    start();
    EXPECT_TRUE(platform.pc.break_state);
    EXPECT_FALSE(platform.pc.verify_state);
    EXPECT_EQ(t.video.cursor_shape(), 0x0D0E);
}

TEST_F(StartUp, UnderDos1NothingOfBreakAndVerifyIsReadOrRestored) {
    struct Case {
        std::uint16_t equipment;
        std::uint16_t cursor_shape_at_exit;
        int setup_page;
    };
    // With the major version at 0, the 0x0D0E set before the start does not come back in either
    // case. The shape at the exit goes with the equipment word instead, 0x0607 for the first and
    // 0x0B0C for the second, and so does the set-up page.
    for (const Case c : {
             Case{0x0220, 0x0607, 1},
             Case{0x0230, 0x0B0C, 0}
    }) {
        platform::VirtualPlatform p;
        p.pc.dos_major = 0;
        p.pc.equipment = c.equipment;
        p.pc.break_state = true;
        p.keys.type("x");
        p.on_starved = [&p] { p.terminate = true; };
        Terminal term{p};
        term.video.set_cursor_shape(0x0D0E);
        start_up(term);
        EXPECT_FALSE(p.pc.verify_state);
        EXPECT_TRUE(p.pc.break_state);
        EXPECT_EQ(term.video.cursor_shape(), c.cursor_shape_at_exit);
        EXPECT_EQ(term.setup.setup_page, c.setup_page);
    }
}

TEST_F(StartUp, CtrlCAtTheFirstNoticeEndsWithoutCreatingAnything) {
    // Ctrl-C while the notice is waiting. The notice comes before the settings file is created, so
    // none exists afterwards, and the exit text stays empty, unlike an exit from the running
    // terminal.
    platform.keys.type("\003");
    EXPECT_EQ(start(), Ending::terminated) << "the user's choice, not a refusal";
    EXPECT_EQ(params(), nullptr);
    EXPECT_EQ(platform.exit_text, "");
}

TEST_F(StartUp, RestartShowsTheNoticeAgainAndRereadsTheFile) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        // Changed in memory only. The restart reads PARAMS.DAT again, where echo is still off, so
        // the change must be gone.
        t.settings.local_echo = 1;
        platform.keys.press(ctrl_f10);
    });
    bool notice_again = false;
    // The restart waits at the notice again, which is a separate idle moment: this action must
    // supply the key before the running state can be checked in the next one.
    at_idle.push_back([&] {
        notice_again = screen_shows(notice_end);
        platform.keys.type("y");
    });
    at_idle.push_back([&] {
        EXPECT_EQ(t.settings.local_echo, 0) << "setting not stored is lost";
        EXPECT_FALSE(screen_shows(notice_end));
    });
    start();
    EXPECT_TRUE(notice_again);
    EXPECT_EQ(platform.exit_text, terminated);
}

TEST_F(StartUp, ARestartWithParamsGoneCreatesItWithTheBuiltInRecord) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        t.settings.local_echo = 1;
        // With no file to reread, the restart has to fall back on the built-in record. If it kept
        // the live settings, echo would still be 1 in the checks below.
        platform.disk.files.erase(R"(C:\PARAMS.DAT)");
        platform.keys.press(ctrl_f10);
    });
    at_idle.push_back([&] { platform.keys.type("y"); });
    at_idle.push_back([&] {
        EXPECT_EQ(t.settings.local_echo, 0) << "setting not stored is lost";
        ASSERT_NE(params(), nullptr);
        EXPECT_EQ((*params())[0x0B], 0);
    });
    start();
}

TEST_F(StartUp, HostResetEscCRestartsFromTheNotice) {
    platform.keys.type("x");
    // The text ahead of the reset gives the last check its meaning: row 0 held "abc" and must be
    // blank once the notice has been passed.
    at_idle.push_back([&] { platform.com1.inject("abc\033c"); });
    bool notice_again = false;
    at_idle.push_back([&] {
        notice_again = screen_shows(notice_end);
        platform.keys.type("y");
    });
    at_idle.push_back([&] { EXPECT_EQ(row(0), ""); });
    start();
    EXPECT_TRUE(notice_again);
}

// A host that keeps resetting the terminal keeps it at the notice; the quit key there is the
// way out, not the key that goes on.
TEST_F(StartUp, TheQuitKeyAtTheNoticeEndsTheProgram) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        platform.com1.inject("\033c");
        // Due a second later in virtual time, so the reset has been handled and the notice is
        // waiting when the key arrives. Queued at once, it could be taken by the main loop, which
        // is not the case tested here.
        platform.keys.schedule(platform.time.now() + std::chrono::seconds(1), quit_key);
    });
    bool went_on = false;
    // Runs only if the program goes idle once more after the quit key, which would mean that it is
    // still running.
    at_idle.push_back([&] { went_on = true; });
    EXPECT_EQ(start(), Ending::terminated);
    EXPECT_FALSE(went_on) << "the quit key was taken for the key that ends the notice";
    EXPECT_EQ(platform.exit_text, terminated);
}

TEST_F(StartUp, HostResetStartsTheEmulatorStateAfresh) {
    platform.keys.type("x");
    // Region 5-10 in origin mode, special graphics in G0 and G1 invoked, auto print and the
    // keyboard lock on, a saved cursor; then ESC c.
    at_idle.push_back(
        [&] { platform.com1.inject("\033[5;10r\033[?6h\033(0\016\033[2h\0337\033c"); });
    at_idle.push_back([&] { platform.keys.type("y"); });
    at_idle.push_back([&] {
        const auto& e = t.emulator;
        // Region 5-10 would leave margins of 4 and 9 counted from zero, and origin mode would tie
        // the limits to them. Here both pairs must span rows 0 to 23 again.
        EXPECT_EQ(e.top_margin, 0);
        EXPECT_EQ(e.bottom_margin, 23);
        EXPECT_EQ(e.top_limit, 0);
        EXPECT_EQ(e.bottom_limit, 23);
        EXPECT_EQ(e.g0_set, emulation::ascii_set);
        EXPECT_EQ(e.active_set, emulation::CharsetSlot::g0);
        EXPECT_EQ(e.kbd_locked, 0);
        EXPECT_EQ(e.saved_attribute, emulation::nothing_saved);
        EXPECT_FALSE(screen_shows("KBD LOCKED"));
        EXPECT_EQ(t.video.get_cursor(0), (platform::CursorPosition{0, 0}));
    });
    start();
}

TEST_F(StartUp, ARestartThatIsRefusedLeavesThroughTheExitPath) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        // The first start accepted its own file; swapping in an old version now makes the refusal
        // happen during the restart, with the terminal already set up.
        platform.disk.files[R"(C:\PARAMS.DAT)"] = file_with([](auto& r) { r.version = 0x65; });
        platform.keys.press(ctrl_f10);
        // Queued at once for the notice of the restart, so no idle moment lies between the restart
        // key and the refusal.
        platform.keys.type("y");
    });
    EXPECT_EQ(start(), Ending::refused);
    // The refusal text comes first and the usual closing text follows, because a running terminal
    // has to be taken down. A refusal at the first start leaves only its own message.
    EXPECT_EQ(platform.exit_text,
              "Found old version of PARAMS.DAT file.\nDelete it and restart NELMO\n" +
                  std::string(terminated));
    EXPECT_EQ(platform.com1.shut_down_count, 1);
}

TEST_F(StartUp, ADiskErrorDuringARestartAsksAndRetryGoesOn) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        platform.disk.drive_not_ready = 1;
        platform.keys.press(ctrl_f10);
        // The first key ends the notice and the second answers the disk prompt with retry; both
        // are queued because the program would otherwise go idle at each wait.
        platform.keys.type("yr");
    });
    bool prompted = false;
    at_idle.push_back([&] {
        // Reached only once the retry has let the restart finish. A count of one means that the
        // prompt came up a single time.
        prompted = platform.disk.critical_errors == 1;
        EXPECT_TRUE(t.startup.handlers_installed);
    });
    start();
    EXPECT_TRUE(prompted);
    EXPECT_EQ(platform.exit_text, terminated);
}

TEST_F(StartUp, AbortAtTheDiskPromptEndsTheProgram) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        platform.disk.drive_not_ready = 1;
        platform.keys.press(ctrl_f10);
        // The same path as with retry, but the second key chooses abort.
        platform.keys.type("ya");
    });
    // Keeps the script from being empty: if the program went on, the next idle moment would fail
    // the test here instead of ending it quietly through termination.
    at_idle.push_back([] { FAIL() << "the program should have ended"; });
    start();
    EXPECT_EQ(platform.exit_text, terminated);
}

TEST_F(StartUp, AltRResetsHandlersRingAndScreen) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        platform.com1.inject("some text");
        // Switched on directly, so that Alt-R has an emulator state to clear as well as the text
        // on the screen.
        t.emulator.insert_mode = 1;
    });
    at_idle.push_back([&] {
        // A failing ASSERT leaves only this lambda: Alt-R is then not pressed, and the next action
        // still runs.
        ASSERT_EQ(row(0), "some text");
        platform.keys.press(alt_r);
    });
    at_idle.push_back([&] {
        EXPECT_EQ(row(0), "");
        EXPECT_EQ(t.video.get_cursor(0), (platform::CursorPosition{0, 0}));
        EXPECT_EQ(t.emulator.insert_mode, 0);
        // One set-up from the start and a second from Alt-R.
        EXPECT_EQ(platform.com1.initialisations.size(), 2u);
        EXPECT_EQ(row(24).substr(0, 13), "ON LINE  V7.0");
    });
    start();
    // Termination at an empty script looks like a normal end, so this confirms that the checks
    // after Alt-R really ran.
    EXPECT_TRUE(at_idle.empty());
}

TEST_F(StartUp, QuitLeavesABlankNormalScreenAndClosesTheCapture) {
    platform.keys.type("x");
    t.video.set_cursor_shape(0x0D0E);
    at_idle.push_back([&] {
        // Turns on the light screen before the text, so the exit has an attribute to put back as
        // well as text to clear.
        platform.com1.inject("\033[?5hlight text");
        t.transfer.capture_active = 1;
    });
    at_idle.push_back([&] {
        // If the screen had not been light at this point, the attribute checks after the exit
        // would prove nothing.
        ASSERT_EQ(t.settings.screen_light, 1);
        platform.keys.press(ctrl_f8);
    });
    at_idle.push_back([] { FAIL() << "Ctrl-F8 should have ended the program"; });
    start();
    EXPECT_EQ(t.transfer.capture_active, 0);
    // Covers the status line too: apart from the closing message on row 1, the rows must be blank,
    // and each cell must carry the normal attribute.
    for (int r = 0; r < platform::screen_rows; ++r) {
        EXPECT_EQ(row(r), r == 1 ? "NELMO Terminated..." : "") << "row " << r;
        for (int c = 0; c < platform::screen_columns; ++c) {
            ASSERT_EQ(t.video.cell(0, r, c).attribute, 0x07) << r << "," << c;
        }
    }
    EXPECT_TRUE(screen_shows("NELMO Terminated..."));
    EXPECT_EQ(t.video.cursor_shape(), 0x0D0E);
    EXPECT_EQ(platform.exit_text, terminated);
}

TEST_F(StartUp, CtrlCInSetUpEndsTheProgramWithTheTerminalPageShown) {
    platform.keys.type("x");
    at_idle.push_back([&] {
        // The key that opens set-up and the two for use inside it are queued together, so the
        // program goes through set-up without an idle moment and Ctrl-C is read there.
        platform.keys.press(ctrl_f1);
        platform.keys.type("5\003");
    });
    at_idle.push_back([] { FAIL() << "Ctrl-C should have ended the program"; });
    start();
    // Set-up shows another page, so the exit has to switch back before the closing screen can be
    // seen.
    EXPECT_EQ(t.video.visible_page(), 0);
    EXPECT_EQ(platform.exit_text, terminated);
    EXPECT_EQ(platform.com1.shut_down_count, 1);
}

TEST_F(StartUp, ASignalEndsTheProgramThroughTheExitPath) {
    platform.keys.type("x");
    // The same flag the fixture sets when the script runs out, raised here by an action while the
    // terminal is running.
    at_idle.push_back([&] { platform.terminate = true; });
    start();
    EXPECT_EQ(platform.exit_text, terminated);
}

} // namespace
} // namespace nelmo::terminal
