#include "platform/posix/tty/host_terminal.hpp"

#include "platform/posix/keys/key_reports.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

// What the signal handlers need, kept where an async-signal-safe handler can reach it.
struct SavedTerminal {
    termios original{};
    volatile sig_atomic_t saved = 0;
    volatile sig_atomic_t termination = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t stop = 0; // SIGTSTP, SIGTTIN or SIGTTOU asked the program to stop
    int wake_read = -1;
    int wake_write = -1;
};

SavedTerminal saved_terminal;

// Mouse reports off (the history view may have asked for them), plain attributes, the
// terminal's own cursor shape, cursor on, leave the alternate screen.
constexpr std::string_view leave_sequence =
    "\033[?1006l\033[?1000l\033[0m\033[0 q\033[?25h\033[?1049l";
constexpr std::string_view enter_sequence = "\033[?1049h\033[H\033[2J";

// Every signal whose default action ends the process, beside the crashes below, asks for the
// exit path: a stray SIGUSR1 or SIGALRM must not leave the user's terminal raw. SIGPIPE is
// ignored instead: a printer or line that went away is an error result of its write.
constexpr std::array termination_signals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGPOLL, SIGPROF,  SIGVTALRM,
                                         SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
constexpr std::array crash_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The job control's stops: the terminal is given back before the program stops.
constexpr std::array stop_signals{SIGTSTP, SIGTTIN, SIGTTOU};

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            // A write from the background is refused with SIGTTOU each time it is tried: the
            // stop it asks for comes first, and a full paint follows the continue.
            if (saved_terminal.stop != 0) return;
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restore_from_handler() {
    if (saved_terminal.saved == 0) return;
    write_all(STDOUT_FILENO, key_reports_off.data(), key_reports_off.size());
    write_all(STDOUT_FILENO, leave_sequence.data(), leave_sequence.size());
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_terminal.original);
}

void wake() {
    if (saved_terminal.wake_write < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(saved_terminal.wake_write, &byte, 1);
}

extern "C" void on_termination(int signal_number) {
    const int saved_errno = errno;
    if (saved_terminal.termination == 0) saved_terminal.termination = signal_number;
    wake();
    errno = saved_errno;
}

extern "C" void on_resize(int) {
    const int saved_errno = errno;
    saved_terminal.resized = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_continue(int) {
    const int saved_errno = errno;
    saved_terminal.continued = 1;
    saved_terminal.resized = 1;
    wake();
    errno = saved_errno;
}

extern "C" void on_stop(int signal_number) {
    const int saved_errno = errno;
    if (saved_terminal.stop == 0) saved_terminal.stop = signal_number;
    wake();
    errno = saved_errno;
}

extern "C" void on_crash(int signal_number) {
    restore_from_handler();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void handle(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
}

void install_signal_handlers() {
    for (const int s : termination_signals)
        handle(s, on_termination, SA_RESTART);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        handle(s, on_termination, SA_RESTART);
    for (const int s : crash_signals)
        handle(s, on_crash, SA_RESETHAND | SA_NODEFER);
    handle(SIGWINCH, on_resize, SA_RESTART);
    handle(SIGCONT, on_continue, SA_RESTART);
    // Without SA_RESTART: a read or write of the terminal from the background, refused with
    // SIGTTIN or SIGTTOU, returns instead of being tried again into the same signal.
    for (const int s : stop_signals)
        handle(s, on_stop, 0);
    handle(SIGPIPE, SIG_IGN, 0);
}

void open_wake_pipe() {
    if (saved_terminal.wake_read >= 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    saved_terminal.wake_read = fds[0];
    saved_terminal.wake_write = fds[1];
}

termios raw_mode(const termios& original) {
    termios raw = original;
    ::cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

} // namespace

HostTerminal::~HostTerminal() {
    restore();
}

std::string HostTerminal::enter() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        return "standard input and output must be a terminal";
    }
    open_wake_pipe();
    termios original{};
    if (::tcgetattr(STDIN_FILENO, &original) != 0) {
        return std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    }
    saved_terminal.original = original;
    saved_terminal.saved = 1;
    install_signal_handlers();
    const termios raw = raw_mode(original);
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
        saved_terminal.saved = 0;
        return std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
    }
    active_ = true;
    write(enter_sequence);
    write(key_reports_on);
    return {};
}

void HostTerminal::take_back() {
    const termios raw = raw_mode(saved_terminal.original);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    write(enter_sequence);
    write(key_reports_on);
}

bool HostTerminal::in_foreground() {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// From the background the terminal belongs to the shell: it is neither put back nor touched.
// SIGTTOU is held off meanwhile, so that a restore from a group that has just lost the
// terminal is not itself stopped half-way.
void HostTerminal::stop_if_asked() {
    const int signal_number = saved_terminal.stop;
    if (signal_number == 0) return;
    saved_terminal.stop = 0;
    if (active_ && in_foreground()) {
        sigset_t ttou{};
        sigset_t before{};
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &ttou, &before);
        restore();
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        given_back_ = true;
    }
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    handle(signal_number, on_stop, 0);
}

bool HostTerminal::continue_if_continued() {
    if (saved_terminal.continued == 0) return false;
    saved_terminal.continued = 0;
    if (given_back_ && !in_foreground()) return false;
    if (!active_ && !given_back_) return false;
    given_back_ = false;
    saved_terminal.saved = 1;
    active_ = true;
    take_back();
    return true;
}

void HostTerminal::restore() {
    if (!active_) return;
    active_ = false;
    write(key_reports_off);
    write(leave_sequence);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_terminal.original);
    saved_terminal.saved = 0;
}

TerminalSize HostTerminal::size() const {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return {80, 25};
    return TerminalSize{ws.ws_col, ws.ws_row};
}

void HostTerminal::write(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

// A terminal that hung up without a SIGHUP reaching this process (one started outside the
// terminal's foreground group, or with setsid) ends the program as the signal would: its
// input would otherwise stay readable and every wait end at once.
std::size_t HostTerminal::read(std::span<std::uint8_t> buffer) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) {
        return 0;
    }
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if ((n == 0 || (errno != EAGAIN && errno != EINTR)) && saved_terminal.termination == 0) {
        saved_terminal.termination = SIGHUP;
    }
    return 0;
}

int HostTerminal::wake_fd() const {
    return saved_terminal.wake_read;
}

void HostTerminal::drain_wake() {
    std::array<char, 64> sink{};
    while (saved_terminal.wake_read >= 0 &&
           ::read(saved_terminal.wake_read, sink.data(), sink.size()) > 0) {
    }
}

int HostTerminal::termination_signal() {
    return saved_terminal.termination;
}

bool HostTerminal::take_resized() {
    if (saved_terminal.resized == 0) return false;
    saved_terminal.resized = 0;
    return true;
}

} // namespace nelmo::platform::posix
