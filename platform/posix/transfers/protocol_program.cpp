/*
 * Runs a child program on three pipes and moves its bytes without blocking the caller. start()
 * makes the pipes, forks and keeps the parent's ends; reads and writes then take what the pipes
 * allow, and a descriptor of -1 marks an end that is closed. The child leads its own process
 * group, so signals go to the negated pid. Once exit_status() has reaped the child it stores the
 * status, and that stored value keeps end() and kill() from signalling a number the system may
 * have reused.
 */
#include "platform/posix/transfers/protocol_program.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

bool is_executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A file moves in pieces of this size at most, so a wake-up moves a lot of it; a system that
// allows less keeps its own size.
constexpr int pipe_size = 1 << 20;

// A pipe with both ends closed on exec; ours does not block.
bool make_pipe(std::array<int, 2>& ends, int ours) {
    // Without close-on-exec the program would inherit the parent's write end of its own input, and
    // close_input() would never bring it an end of file.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return false;
    ::fcntl(ends[ours], F_SETFL, ::fcntl(ends[ours], F_GETFL) | O_NONBLOCK);
    ::fcntl(ends[ours], F_SETPIPE_SZ, pipe_size);
    return true;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

[[noreturn]] void run_child(const std::array<int, 3>& fds, const char* directory,
                            char* const* argv) {
    ::setpgid(0, 0);
    // The copies dup2 makes do not carry the close-on-exec flag, so they outlive the exec while
    // the originals close.
    for (int i = 0; i < 3; ++i)
        ::dup2(fds[i], i);
    // A blocked mask and ignored signals survive an exec, and HostTerminal ignores SIGPIPE; the
    // program must start with the defaults.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGCHLD}) {
        ::signal(s, SIG_DFL);
    }
    // The fork has already succeeded, so failures from here on reach the parent as text on the
    // error pipe and as exit status 126 or 127.
    if (::chdir(directory) != 0) {
        ::dprintf(2, "cannot enter %s: %s\n", directory, std::strerror(errno));
        ::_exit(126);
    }
    ::execvp(argv[0], argv);
    ::dprintf(2, "cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
}

} // namespace

std::optional<std::string> find_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (is_executable(program)) return program;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry means the current directory: "/bin:" tries /bin first, then "./" before
        // the name.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (is_executable(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

ProtocolProgram::~ProtocolProgram() {
    if (pid_ > 0 && !status_) {
        end();
        // Up to 50 waits of 10 ms, half a second in all; exit_status() reaps the program if it
        // ends in that time.
        for (int i = 0; i < 50 && !exit_status(); ++i)
            ::usleep(10'000);
        if (!status_) {
            kill();
            ::waitpid(pid_, nullptr, 0);
        }
    }
    close_all();
}

void ProtocolProgram::close_all() {
    close_fd(input_);
    close_fd(output_);
    close_fd(error_);
}

std::string ProtocolProgram::start(const std::vector<std::string>& argv,
                                   const std::string& directory) {
    std::array<int, 2> in{-1, -1}, out{-1, -1}, err{-1, -1};
    if (!make_pipe(in, 1) || !make_pipe(out, 0) || !make_pipe(err, 0)) {
        for (auto* p : {&in, &out, &err})
            for (int& fd : *p)
                close_fd(fd);
        return std::string("cannot make pipes: ") + std::strerror(errno);
    }
    // execvp takes writable strings, so the pointers lead into this copy, which must stay
    // unchanged until the fork.
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    // Parent and child both set the process group, so it exists whichever runs first.
    const pid_t pid = ::fork();
    if (pid == 0) run_child({in[0], out[1], err[1]}, directory.c_str(), pointers.data());
    // While the parent held these ends too, reading the output would never come to its end.
    close_fd(in[0]);
    close_fd(out[1]);
    close_fd(err[1]);
    if (pid < 0) {
        close_fd(in[1]);
        close_fd(out[0]);
        close_fd(err[0]);
        return std::string("cannot start ") + argv.front() + ": " + std::strerror(errno);
    }
    ::setpgid(pid, pid);
    pid_ = pid;
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    status_.reset();
    return {};
}

std::size_t ProtocolProgram::read_pipe(int& fd, std::span<std::uint8_t> into) {
    if (fd < 0) return 0;
    for (;;) {
        // An empty span would also read 0 and be taken for the end of the pipe, so `into` must
        // have room.
        const ssize_t n = ::read(fd, into.data(), into.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        close_fd(fd);
        return 0;
    }
}

std::size_t ProtocolProgram::write_input(std::span<const std::uint8_t> bytes) {
    if (input_ < 0) return bytes.size();
    for (;;) {
        const ssize_t n = ::write(input_, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        close_fd(input_);
        // Claiming the whole count keeps the caller from offering lost bytes again.
        return bytes.size();
    }
}

void ProtocolProgram::close_input() {
    close_fd(input_);
}

void ProtocolProgram::end() {
    // Before a start pid_ is -1, and negated it would name process 1.
    if (pid_ > 0 && !status_) ::kill(-pid_, SIGTERM);
}

void ProtocolProgram::kill() {
    if (pid_ > 0 && !status_) ::kill(-pid_, SIGKILL);
}

std::optional<int> ProtocolProgram::exit_status() {
    if (status_ || pid_ <= 0) return status_;
    // Seen ended but not yet reaped, the program still holds its group's number: what the
    // group left behind is killed with it before it is reaped.
    siginfo_t info{};
    // With WNOHANG a program still running also gives 0; the zeroed si_pid tells it apart.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid_) {
        return std::nullopt;
    }
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // An exit code of 1 stays 1; an end by SIGTERM, 15, gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Output and error stay open, since their pipes may still hold bytes to be read.
    close_fd(input_);
    return status_;
}

} // namespace nelmo::platform::posix
