// A program on a new pseudo-terminal of 80x24: DSR, CTS and CD on while it runs; when it
// ends CD drops and the line is quiet until the terminal initialises the line again.
#include "platform/posix/line_kinds.hpp"
#include "platform/posix/posix_platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

// Also what the line shows before the first start and after a failed one, since modem_lines()
// looks only at running_.
constexpr std::uint8_t modem_ended = modem_dsr | modem_cts;

struct ProgramCommand {
    std::vector<std::string> argv;
    std::string term;
    std::string terminfo_dir; // added to the program's terminfo search path; may be empty
};

// The environment of the program: this one's, with TERM and the terminfo search path set.
std::vector<std::string> program_environment(const ProgramCommand& command) {
    std::vector<std::string> env;
    const bool own_terminfo = !command.terminfo_dir.empty();
    // The command's own directory goes first, so its entries win: "/x" with an inherited "/a:/b"
    // gives "/x:/a:/b".
    std::string dirs = own_terminfo ? command.terminfo_dir + ":" : "";
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // An inherited COLUMNS or LINES would override the pseudo-terminal's 24 by 80 in curses
        // programs.
        if (entry.starts_with("TERM=") || entry.starts_with("COLUMNS=") ||
            entry.starts_with("LINES=")) {
            continue;
        }
        if (entry.starts_with("TERMINFO_DIRS=")) {
            dirs += entry.substr(14);
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back("TERM=" + command.term);
    if (own_terminfo) env.push_back("TERMINFO_DIRS=" + dirs);
    return env;
}

// The pointers borrow the strings' storage, so the vector must stay alive and unchanged until
// execve; the closing null ends the list for it.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

[[noreturn]] void run_child(const char* slave, char* const* argv, char* const* envp) {
    ::setsid();
    // Opened only after setsid, because only a session leader without a terminal can take this one
    // as its controlling terminal.
    const int fd = ::open(slave, O_RDWR);
    if (fd < 0) ::_exit(127);
    ::ioctl(fd, TIOCSCTTY, 0);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    // If the parent ran with a standard descriptor closed, fd may itself be 0, 1 or 2 and must
    // stay open.
    if (fd > 2) ::close(fd);
    // The signal mask and ignored signals survive execve, so both are reset or the program would
    // inherit this one's.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGCHLD}) {
        ::signal(s, SIG_DFL);
    }
    ::execve(argv[0], argv, envp);
    // Reached only when execve failed; a bare name such as "bash" is now looked up in PATH.
    if (std::strchr(argv[0], '/') == nullptr) ::execvpe(argv[0], argv, envp);
    const char* reason = std::strerror(errno);
    ::dprintf(2, "nelmo: cannot run %s: %s\r\n", argv[0], reason);
    ::_exit(127);
}

class ProgramLine final : public PosixLine {
  public:
    explicit ProgramLine(ProgramCommand command) : command_(std::move(command)) {}
    ~ProgramLine() override;

    void initialise(std::uint8_t line_parameters) override;
    void set_break(bool) override {}
    bool holds_back_itself() const override { return true; }
    void service(TimePoint now) override;

  private:
    std::uint8_t modem_lines() override { return running_ ? modem_connected : modem_ended; }
    void start();
    void lost() override;
    void reap();

    ProgramCommand command_;
    int child_ = -1;
    bool running_ = false;
};

// The arguments are fixed here, but TERM and the terminfo directory are read from the options when
// the line is made.
LineOption program_option(std::string text, std::vector<std::string> argv) {
    return LineOption{std::move(text), [argv = std::move(argv)](const PosixOptions& options) {
                          return std::make_unique<ProgramLine>(
                              ProgramCommand{argv, options.term, options.terminfo_dir});
                      }};
}

} // namespace

ProgramLine::~ProgramLine() {
    close_fd();
    // With child_ at -1, the second kill would signal every process it may reach. The group is
    // signalled for the program's children, the process itself in case it has not yet reached
    // setsid.
    if (child_ > 0) {
        ::kill(-child_, SIGHUP);
        ::kill(child_, SIGHUP);
        reap();
    }
}

void ProgramLine::initialise(std::uint8_t) {
    // Initialising again while the program runs must not replace it; the line parameters mean
    // nothing to a pseudo-terminal.
    if (!running_) start();
}

// Each early return leaves running_ false, so the next initialise tries again.
void ProgramLine::start() {
    reap();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return;
    }
    const char* name = ::ptsname(master);
    if (name == nullptr) {
        ::close(master);
        return;
    }
    // Copied because ptsname returns a static buffer that a later call overwrites.
    const std::string slave = name;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &size);

    // Built before the fork, so the child need not allocate memory before execve.
    std::vector<std::string> env = program_environment(command_);
    std::vector<std::string> argv = command_.argv;
    auto env_p = pointers(env);
    auto argv_p = pointers(argv);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(master);
        return;
    }
    if (pid == 0) {
        ::close(master);
        run_child(slave.c_str(), argv_p.data(), env_p.data());
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    fd_ = master;
    child_ = pid;
    running_ = true;
    mark_ready();
}

// The program closed its terminal: its output is all read, the line goes quiet.
void ProgramLine::lost() {
    close_fd();
    running_ = false;
    reap();
}

void ProgramLine::reap() {
    if (child_ <= 0) return;
    int status = 0;
    // WNOHANG keeps the terminal from stalling: a child still alive yields 0 and child_ is kept,
    // for service() to try again.
    if (::waitpid(child_, &status, WNOHANG) == child_) child_ = -1;
}

void ProgramLine::service(TimePoint) {
    if (!running_) reap();
}

std::optional<LineOption> program_line(std::string_view command) {
    if (command.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
    // The shell splits the words, so pipes and quotes work in the command.
    return program_option("exec:" + std::string(command), {"/bin/sh", "-c", std::string(command)});
}

LineOption shell_line(std::string_view shell) {
    const std::string program = shell.empty() ? "/bin/sh" : std::string(shell);
    return program_option("exec:" + program, {program});
}

} // namespace nelmo::platform::posix
