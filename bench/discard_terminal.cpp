// The floor of bench/flood.sh: a terminal that takes no time over what it shows. It runs the
// shell on a pseudo-terminal as nelmo's default line does (80x24, the kernel's default modes),
// passes the keys in, reads the shell's output 4 KB at a time as nelmo does and drops it; once
// the output has been quiet for a paint interval it shows the last bytes received on a cleared
// screen, so the bench sees its prompt and its marker. A flood is never shown: its time is the
// time of the writer and the kernel alone.
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int quiet_ms = 17;             // one paint interval at 60 paints a second
constexpr std::size_t shown_bytes = 400; // enough for the last lines of a listing and a prompt

volatile std::sig_atomic_t ending = 0;

void on_signal(int) {
    ending = 1;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The shell's output until it ends; the last bytes of it shown after each quiet moment.
void serve(int master) {
    std::array<char, 4096> buffer{};
    std::string tail;
    bool unshown = false;
    while (ending == 0) {
        std::array<pollfd, 2> fds{
            {{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}}
        };
        const int ready = ::poll(fds.data(), fds.size(), unshown ? quiet_ms : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) {
            write_all(STDOUT_FILENO, "\033[H\033[2J" + tail);
            unshown = false;
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (n > 0) write_all(master, std::string_view(buffer.data(), std::size_t(n)));
        }
        if (fds[1].revents == 0) continue;
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) return;
        if (n <= 0) continue;
        tail.append(buffer.data(), std::size_t(n));
        if (tail.size() > 2 * shown_bytes) tail.erase(0, tail.size() - shown_bytes);
        unshown = true;
    }
}

} // namespace

int main() {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return 1;
    if (child == 0) {
        const char* shell = std::getenv("SHELL");
        if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
        ::execl(shell, shell, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    termios saved{};
    const bool tty = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    std::signal(SIGHUP, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    serve(master);
    if (tty) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    ::close(master);
    return 0;
}
