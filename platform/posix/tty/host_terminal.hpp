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
    // After SIGTSTP, SIGTTIN or SIGTTOU: the terminal given back as restore() does, then the
    // program stopped by that signal; returns once it is continued.
    void stop_if_asked();
    // After SIGCONT: raw mode, the alternate screen and the key reports again, if the terminal
    // was taken (or given back by a stop) and the program is in the foreground. True when so:
    // the screen is to be painted afresh.
    bool continue_if_continued();

  private:
    static bool in_foreground();
    void take_back();

    bool active_ = false;
    bool given_back_ = false; // by a stop, to be taken again at the continue
};

} // namespace nelmo::platform::posix
