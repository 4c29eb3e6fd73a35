// The user's own terminal: raw mode and the alternate screen while the program runs, put back
// exactly on every way out (crash signals included), its size, and the signals that ask the
// program to end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::platform::posix {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

class HostTerminal {
  public:
    HostTerminal() = default;
    HostTerminal(const HostTerminal&) = delete;
    HostTerminal& operator=(const HostTerminal&) = delete;
    ~HostTerminal();

    // Raw mode, alternate screen, signal handlers. Returns an error text, empty on success.
    std::string enter();
    // Puts the terminal back as enter() found it; safe to call more than once.
    void restore();
    bool active() const { return active_; }

    TerminalSize size() const;
    // Writes everything, waiting for a slow terminal.
    void write(std::string_view bytes);
    // What the keyboard sent, without waiting; 0 when nothing.
    std::size_t read(std::span<std::uint8_t> buffer);
    int input_fd() const { return 0; }
    // Readable when a signal arrived.
    int wake_fd() const;
    void drain_wake();

    // The signal that asked the program to end, 0 if none.
    static int termination_signal();
    // A SIGWINCH or SIGCONT arrived since the last call.
    static bool take_resized();
    static bool take_continued();
    // Raw mode again after the program was stopped and continued.
    void reapply_raw_mode();

  private:
    bool active_ = false;
};

} // namespace nelmo::platform::posix
