// The waits that keep the serial interrupt served while a routine waits for time, a key or a
// device, and the one speaker signal. Every local loop waits through these.
#pragma once

#include "core/durations.hpp"
#include "platform/platform.hpp"
#include "platform/scan_codes.hpp"

#include <optional>

namespace nelmo::core {

struct Terminal;

// Ctrl-F8, the key that ends the program: every wait and every delivery from the line looks for
// it among the keys typed, so the user always has a way out, whatever runs and whatever the
// host sends.
inline constexpr platform::Key quit_key{0, platform::scan::ctrl_f8};

void beep(Terminal& t);
// Waits for a duration, the serial interrupt served meanwhile.
void pause(Terminal& t, platform::Duration length);
// Ends the program through the exit path when a signal asked for it or the quit key was typed,
// or Ctrl-C while it ends the program; the key is taken wherever it waits among the keys typed,
// ahead of those before it.
void take_exit_if_requested(Terminal& t);

// While one lives, Ctrl-C typed ends the program at every wait.
class CtrlCEnds {
  public:
    explicit CtrlCEnds(Terminal& t);
    CtrlCEnds(const CtrlCEnds&) = delete;
    CtrlCEnds& operator=(const CtrlCEnds&) = delete;
    ~CtrlCEnds();

  private:
    Terminal& t_;
    bool before_;
};
// One step of a wait for the transmitter or the printer, which a host or printer that takes
// nothing could make endless: the exit is taken when a signal or the quit key asks for it,
// then the platform sleeps until `deadline` or the next event.
void device_wait(Terminal& t, platform::TimePoint deadline);
// One look at the keyboard without waiting: the exit taken when a signal asked for it, then the
// line served by `serve_line`, then the key polled.
std::optional<platform::Key> poll_keyboard_serving(Terminal& t, void (*serve_line)(Terminal&));
// Polls the keyboard once without waiting, the serial interrupt served first.
std::optional<platform::Key> poll_keyboard(Terminal& t);
// Waits for one key, the serial interrupt served meanwhile.
platform::Key wait_key(Terminal& t);

} // namespace nelmo::core
