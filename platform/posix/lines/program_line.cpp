// A program on a new pseudo-terminal of 80x24: DSR, CTS and CD on while it runs; when it
// ends CD drops and the line is quiet until the terminal initialises the line again, or a
// byte sent to it has waited the transmitter's time. An ended program's process group is hung
// up, killed after a short grace, and reaped.
#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/lines/line_kinds.hpp"
#include "platform/posix/lines/line_options.hpp"
#include "platform/screen_geometry.hpp"

#include <algorithm>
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

using namespace std::chrono_literals;

constexpr std::uint8_t modem_ended = modem_dsr | modem_cts;
// As long as the terminal waits for a transmitter that takes nothing.
constexpr Duration transmitter_wait = 2s;
// How long an ended program's process group has after SIGHUP before SIGKILL.
constexpr Duration hang_up_grace = 500ms;

struct ProgramCommand {
    std::vector<std::string> argv;
    std::string term;
    std::string terminfo_dir;  // added to the program's terminfo search path; may be empty
    bool utf8 = false;         // the host speaks UTF-8, so the program may too
    bool ends_session = false; // its end is the terminal's (the built-in shell)
};

bool is_locale_category(std::string_view entry) {
    return entry.starts_with("LC_") && entry.find('=') != std::string_view::npos;
}

// The environment of the program: this one's, with TERM and the terminfo search path set, and
// the character set of the C locale: 7-bit characters and the line-drawing set for a VT102,
// UTF-8 where the terminal decodes it. LC_ALL would override that: what it named becomes LANG, so
// every other category keeps the user's language.
std::vector<std::string> program_environment(const ProgramCommand& command) {
    std::vector<std::string> env;
    const bool own_terminfo = !command.terminfo_dir.empty();
    std::string dirs = own_terminfo ? command.terminfo_dir + ":" : "";
    const char* all = std::getenv("LC_ALL");
    const bool all_set = all != nullptr && *all != '\0';
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("TERM=") || entry.starts_with("COLUMNS=") ||
            entry.starts_with("LINES=") || entry.starts_with("LC_CTYPE=") ||
            entry.starts_with("LC_ALL=") || (all_set && entry.starts_with("LANG="))) {
            continue;
        }
        if (all_set && is_locale_category(entry)) continue;
        if (entry.starts_with("TERMINFO_DIRS=")) {
            dirs += entry.substr(14);
            continue;
        }
        env.emplace_back(entry);
    }
    env.push_back("TERM=" + command.term);
    if (own_terminfo) env.push_back("TERMINFO_DIRS=" + dirs);
    if (all_set) env.push_back(std::string("LANG=") + all);
    env.emplace_back(command.utf8 ? "LC_CTYPE=C.UTF-8" : "LC_CTYPE=C");
    return env;
}

// SIGHUP, and SIGCONT so that a stopped program sees it.
void hang_up(pid_t group) {
    ::kill(-group, SIGHUP);
    ::kill(-group, SIGCONT);
}

// Without reaping it: the zombie keeps the number of its process group.
bool has_exited(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

bool reaped(pid_t pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

[[noreturn]] void run_child(const char* slave, char* const* argv, char* const* envp) {
    ::setsid();
    const int fd = ::open(slave, O_RDWR);
    if (fd < 0) ::_exit(127);
    ::ioctl(fd, TIOCSCTTY, 0);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (fd > 2) ::close(fd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGCHLD}) {
        ::signal(s, SIG_DFL);
    }
    ::execve(argv[0], argv, envp);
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
    void transmit(std::uint8_t byte) override;
    bool holds_back_itself() const override { return true; }
    bool session_over() const override { return over_; }
    void service(TimePoint now) override;
    std::optional<TimePoint> next_service() const override;

  private:
    // A program that has ended, or whose terminal has: its process group (the program made a
    // session of its own) is killed at `kill_at`; the program stays a zombie until then, so
    // its number cannot name another group meanwhile.
    struct EndedProgram {
        pid_t pid;
        TimePoint kill_at;
    };

    // The program runs while its terminal is open: the descriptor goes when it ends.
    bool running() const { return fd_ >= 0; }
    std::uint8_t modem_lines() override { return running() ? modem_connected : modem_ended; }
    void start();
    void lost() override;
    void end_program(TimePoint kill_at);
    void kill_ended(TimePoint now);

    ProgramCommand command_;
    pid_t child_ = -1;
    std::optional<TimePoint> restart_at_;
    std::vector<EndedProgram> ended_;
    bool over_ = false;
};

LineOption program_option(std::string text, std::vector<std::string> argv,
                          bool ends_session = false) {
    return LineOption{
        std::move(text), [argv = std::move(argv), ends_session](const LineOptions& options) {
            return std::make_unique<ProgramLine>(ProgramCommand{
                argv, options.term, options.terminfo_dir, options.utf8, ends_session});
        }};
}

} // namespace

// The programs left get the hang-up at once and the kill once they have ended or the grace is
// over; nelmo is ending, so this waits, in short steps, only while one of them still runs.
ProgramLine::~ProgramLine() {
    close_fd();
    const TimePoint give_up = steady_now() + hang_up_grace;
    end_program(give_up);
    while (steady_now() < give_up &&
           std::ranges::any_of(ended_, [](const EndedProgram& p) { return !has_exited(p.pid); })) {
        ::usleep(10'000);
    }
    kill_ended(TimePoint::max());
}

void ProgramLine::initialise(std::uint8_t) {
    if (!running()) start();
}

// A byte for a program that has ended starts it again once the byte has waited the
// transmitter's time, so it reaches the new program.
void ProgramLine::transmit(std::uint8_t byte) {
    PosixLine::transmit(byte);
    if (!running() && !restart_at_) restart_at_ = steady_now() + transmitter_wait;
}

void ProgramLine::start() {
    restart_at_.reset();
    kill_ended(TimePoint::max());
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
    const std::string slave = name;
    winsize size{};
    size.ws_row = terminal_rows;
    size.ws_col = screen_columns;
    ::ioctl(master, TIOCSWINSZ, &size);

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
    mark_ready();
}

// The program closed its terminal: its output is all read, the line goes quiet.
void ProgramLine::lost() {
    close_fd();
    over_ = command_.ends_session;
    end_program(steady_now() + hang_up_grace);
}

void ProgramLine::end_program(TimePoint kill_at) {
    if (child_ <= 0) return;
    hang_up(child_);
    ended_.push_back(EndedProgram{child_, kill_at});
    child_ = -1;
}

// SIGKILL to the groups whose grace is over by `now`, then each is reaped; TimePoint::max()
// ends every one.
void ProgramLine::kill_ended(TimePoint now) {
    for (const auto& program : ended_) {
        if (now >= program.kill_at) ::kill(-program.pid, SIGKILL);
    }
    std::erase_if(ended_,
                  [now](const EndedProgram& p) { return now >= p.kill_at && reaped(p.pid); });
}

void ProgramLine::service(TimePoint now) {
    kill_ended(now);
    if (restart_at_ && now >= *restart_at_) start();
}

std::optional<TimePoint> ProgramLine::next_service() const {
    std::optional<TimePoint> next = restart_at_;
    for (const auto& program : ended_) {
        if (!next || program.kill_at < *next) next = program.kill_at;
    }
    return next;
}

std::optional<LineOption> program_line(std::string_view command) {
    if (command.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
    return program_option("exec:" + std::string(command), {"/bin/sh", "-c", std::string(command)});
}

LineOption shell_line(std::string_view shell) {
    const std::string program = shell.empty() ? "/bin/sh" : std::string(shell);
    return program_option("exec:" + program, {program}, true);
}

} // namespace nelmo::platform::posix
