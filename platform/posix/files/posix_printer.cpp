#include "platform/posix/files/posix_printer.hpp"

#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/files/printer_text.hpp"
#include "platform/posix/tty/users_terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

using namespace std::chrono_literals;

// At the end, what waits goes out while the printer takes it, for this long at most, and
// no longer than a printer that takes nothing for the stall time lets it; the quit key must
// not turn into a wait for the printer.
constexpr auto closing_grace = 2s;
constexpr int closing_stall_ms = 100;

void set_non_blocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool is_fifo(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

PosixPrinter::~PosixPrinter() {
    close();
}

std::string PosixPrinter::open(const std::string& target, bool text) {
    text_ = text;
    if (target.starts_with("|")) {
        int fds[2];
        if (::pipe(fds) != 0) return std::strerror(errno);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return std::strerror(errno);
        }
        if (pid == 0) {
            ::dup2(fds[0], 0);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl("/bin/sh", "sh", "-c", target.c_str() + 1, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        set_non_blocking(fds[1]);
        fd_ = fds[1];
        child_ = pid;
        return {};
    }
    if (is_fifo(target)) {
        fifo_ = target;
        open_fifo();
        if (fd_ < 0 && errno != ENXIO) return std::strerror(errno);
        return {};
    }
    fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                 0666);
    if (fd_ < 0) return std::strerror(errno);
    if (is_users_terminal(fd_)) {
        ::close(fd_);
        fd_ = -1;
        return "it is the terminal nelmo runs in";
    }
    return {};
}

// Without a reader the open fails with ENXIO instead of waiting for one.
void PosixPrinter::open_fifo() {
    fd_ = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    blocked_ = fd_ < 0;
}

bool PosixPrinter::print(std::uint8_t byte) {
    if (failed_) return true;
    if (!has_room() && !blocked_) flush();
    if (!has_room()) return false;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<Buffer>();
    Buffer& buffer = *buffer_;
    if (text_) {
        for (const char c : printer_text(byte))
            buffer[end_++] = c;
    } else {
        buffer[end_++] = static_cast<char>(byte);
    }
    if (!has_room() && !blocked_) flush();
    return true;
}

void PosixPrinter::flush() {
    reap();
    if (end_ == 0) return;
    if (fd_ < 0 && !fifo_.empty() && !failed_) open_fifo();
    Buffer& buffer = *buffer_;
    std::size_t done = 0;
    while (fd_ >= 0 && done < end_) {
        const ssize_t n = ::write(fd_, buffer.data() + done, end_ - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            blocked_ = false;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN) {
            blocked_ = true;
            break;
        } else {
            lost();
        }
    }
    if (failed_) done = end_;
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(done),
              buffer.begin() + static_cast<std::ptrdiff_t>(end_), buffer.begin());
    end_ -= done;
}

// A FIFO whose reader left waits for the next one; anything else is an I/O error from now on.
void PosixPrinter::lost() {
    ::close(fd_);
    fd_ = -1;
    if (fifo_.empty()) failed_ = true;
}

// Bytes still in the pipe when the command ended are lost with it.
void PosixPrinter::reap() {
    if (child_ <= 0) return;
    const pid_t done = ::waitpid(child_, nullptr, WNOHANG);
    if (done == 0 || (done < 0 && errno != ECHILD)) return;
    child_ = -1;
    end_ = 0;
    if (fd_ >= 0) lost();
    failed_ = true;
}

std::uint8_t PosixPrinter::status() {
    reap();
    if (failed_) return printer_io_error;
    if (fd_ < 0) open_fifo();
    if (fd_ < 0) return printer_time_out;
    if (!has_room()) return printer_selected;
    return printer_not_busy | printer_selected;
}

// What a pipe or FIFO has no room for at the end goes into the pipe all the same, made larger
// for it, so a slow reader still gets every byte after the program has gone.
void PosixPrinter::make_room_in_pipe() {
    const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
    if (capacity > 0) ::fcntl(fd_, F_SETPIPE_SZ, capacity + static_cast<int>(end_));
}

// A command still running at the end is not waited for: it has the end of its input and
// finishes by itself.
void PosixPrinter::close() {
    const TimePoint deadline = steady_now() + closing_grace;
    flush();
    if (fd_ >= 0 && end_ > 0) make_room_in_pipe();
    for (;;) {
        flush();
        if (fd_ < 0 || end_ == 0) break;
        pollfd p{fd_, POLLOUT, 0};
        const int wait_ms = std::min(closing_stall_ms, milliseconds_until(deadline));
        if (wait_ms == 0 || ::poll(&p, 1, wait_ms) <= 0) break;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, WNOHANG);
    child_ = -1;
}

} // namespace nelmo::platform::posix
