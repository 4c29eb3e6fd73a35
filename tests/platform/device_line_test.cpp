// What a serial device is asked when it opens and when a modem-line key is pressed: the flow
// control of its termios and the calls on DTR and RTS, seen through the line's calls on a
// real pseudo-terminal.
#include "platform/posix/lines/device_line.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nelmo::platform::posix {
namespace {

using namespace std::chrono_literals;

// Puts a blank before each name and always has DTR first, so the result can be joined to "raise"
// or "lower" and compared as text whatever the order of the bits. Other bits are left out.
std::string line_names(int lines) {
    std::string names;
    if ((lines & TIOCM_DTR) != 0) names += " DTR";
    if ((lines & TIOCM_RTS) != 0) names += " RTS";
    return names;
}

// The real calls for the settings, so the speed reads back; a log of what the line asked.
class RecordedCalls final : public DeviceCalls {
  public:
    // Logged and then passed on, because the pseudo-terminal takes these settings. The calls on
    // modem lines and break below are only logged and never reach it.
    void set_attributes(int fd, const termios& attributes) override {
        log.push_back((attributes.c_cflag & CRTSCTS) != 0 ? "flow rtscts" : "flow none");
        DeviceCalls::set_attributes(fd, attributes);
    }
    // A fixed answer, CTS and DSR on, that does not depend on the pseudo-terminal and leaves no
    // trace in the log.
    std::optional<int> modem_lines(int) override { return TIOCM_CTS | TIOCM_DSR; }
    void raise_lines(int, int lines) override { log.push_back("raise" + line_names(lines)); }
    void lower_lines(int, int lines) override { log.push_back("lower" + line_names(lines)); }
    void set_break(int, bool on) override { log.push_back(on ? "break on" : "break off"); }

    // Returns the log and leaves it empty, so each check sees only the calls made since the last
    // one.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

// A pseudo-terminal whose slave the line opens as its device.
class PseudoTerminal {
  public:
    // The order is the one POSIX asks for: the slave can be opened only after the master has been
    // granted and unlocked. If a step fails, path_ stays empty. The name is copied at once, since
    // ptsname may use the same buffer again.
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        if (const char* name = ::ptsname(master_)) path_ = name;
    }
    // Closing the master hangs up the slave, so this object has to outlive the line that opened
    // it.
    ~PseudoTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    // A copy would close the same descriptor a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
};

// The settings to open with and the calls expected, in their exact order.
struct OpenCase {
    const char* what;
    ModemSettings modem;
    std::vector<std::string> calls;
};

class DeviceOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(DeviceOpen, SetsTheLinesTheOptionsAskFor) {
    PseudoTerminal pty;
    RecordedCalls calls;
    // The line is declared after the pseudo-terminal and the recorder, so it is destroyed before
    // either of them.
    DeviceLine line(pty.path(), DeviceOptions{LinePins{}, GetParam().modem}, calls);
    ASSERT_EQ(line.open(), "");
    EXPECT_EQ(calls.take(), GetParam().calls);
}

// With both lines on, they are set once, after the attributes. With one off, they are set before
// the attributes and again after, since opening a device or changing its settings may raise them.
// Lines to raise come before lines to lower, and a call that would name no line is left out, as in
// the "both off" case.
const OpenCase open_cases[] = {
    {"defaults, as ever",                                 {}, {"flow none", "raise DTR RTS"}},
    {"DTR off, lowered again after the kernel raised it",
     {false, true, FlowControl::none, default_dtr_pulse},
     {"raise RTS", "lower DTR", "flow none", "raise RTS", "lower DTR"}                      },
    {"RTS off",
     {true, false, FlowControl::none, default_dtr_pulse},
     {"raise DTR", "lower RTS", "flow none", "raise DTR", "lower RTS"}                      },
    {"both off",
     {false, false, FlowControl::none, default_dtr_pulse},
     {"lower DTR RTS", "flow none", "lower DTR RTS"}                                        },
    {"RTS/CTS flow control",
     {true, true, FlowControl::rts_cts, default_dtr_pulse},
     {"flow rtscts", "raise DTR RTS"}                                                       },
};

INSTANTIATE_TEST_SUITE_P(Cases, DeviceOpen, ::testing::ValuesIn(open_cases),
                         nelmo::testing::CaseName{});

// An open line with the default lines and a pulse of 250 ms; the log starts after the open.
class DeviceKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opening logs calls of its own. They are taken away here so that a test's first press
        // shows only what that press did.
        ASSERT_EQ(line.open(), "");
        calls.take();
    }
    // Each press is made at the same time, start, so the end of a pulse is known in advance.
    std::vector<std::string> press(ModemKey key) {
        line.press_modem_key(key, start);
        return calls.take();
    }

    // The order of these members matters: line uses the two above it, so it is made last and
    // destroyed first.
    PseudoTerminal pty;
    RecordedCalls calls;
    DeviceLine line{pty.path(), DeviceOptions{}, calls};
    // The tests count their times from here and pass them in, so nothing has to wait for a real
    // pulse to end.
    TimePoint start = TimePoint{} + 1h;
};

// From both on, the keys lead to RTS alone, neither, DTR alone and both again. Each press sets
// both lines, not just the one that changed, and returns the new state, which the last check reads
// directly.
TEST_F(DeviceKeys, ToggleEachLine) {
    EXPECT_EQ(press(ModemKey::toggle_dtr), (std::vector<std::string>{"raise RTS", "lower DTR"}));
    EXPECT_EQ(press(ModemKey::toggle_rts), (std::vector<std::string>{"lower DTR RTS"}));
    EXPECT_EQ(press(ModemKey::toggle_dtr), (std::vector<std::string>{"raise DTR", "lower RTS"}));
    EXPECT_EQ(line.press_modem_key(ModemKey::toggle_rts, start), (OutputLines{true, true}));
}

// At one millisecond before the end service() does nothing; at the end itself it raises DTR, and
// no later service is asked for.
TEST_F(DeviceKeys, APulseLowersDtrForItsTimeThenRaisesIt) {
    EXPECT_EQ(press(ModemKey::pulse_dtr), (std::vector<std::string>{"raise RTS", "lower DTR"}));
    EXPECT_EQ(line.next_service(), start + default_dtr_pulse) << "the wait wakes for its end";
    line.service(start + default_dtr_pulse - 1ms);
    EXPECT_TRUE(calls.take().empty()) << "not before its time";
    line.service(start + default_dtr_pulse);
    EXPECT_EQ(calls.take(), (std::vector<std::string>{"raise DTR RTS"}));
    EXPECT_EQ(line.next_service(), std::nullopt);
}

// The second press comes 100 ms into the pulse. The end stays where the first press put it and
// does not move on by 100 ms.
TEST_F(DeviceKeys, ASecondPulseDuringOneDoesNotLengthenIt) {
    press(ModemKey::pulse_dtr);
    line.press_modem_key(ModemKey::pulse_dtr, start + 100ms);
    EXPECT_EQ(line.next_service(), start + default_dtr_pulse);
}

// DTR is low only for the pulse here, so the toggle brings it back up instead of switching it off.
// The pending end goes too, or a later service() would act on a pulse that is over.
TEST_F(DeviceKeys, ToggleDuringAPulseEndsItWithDtrOn) {
    press(ModemKey::pulse_dtr);
    EXPECT_EQ(press(ModemKey::toggle_dtr), (std::vector<std::string>{"raise DTR RTS"}));
    EXPECT_EQ(line.next_service(), std::nullopt);
}

TEST_F(DeviceKeys, BreakGoesThroughTheCalls) {
    line.set_break(true);
    line.set_break(false);
    EXPECT_EQ(calls.take(), (std::vector<std::string>{"break on", "break off"}));
}

} // namespace
} // namespace nelmo::platform::posix
