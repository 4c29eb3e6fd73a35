/*
 * Gathers bytes in a buffer and hands them to the descriptor in a write loop. A negative
 * descriptor means nothing is open, before opening as after a failure, and added bytes are then
 * dropped. Write and close errors end in one function, which records the message and gives up the
 * descriptor.
 */
#include "platform/posix/records/log_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

// Gathered bytes are written once there are this many.
constexpr std::size_t write_size = 64 * 1024;

} // namespace

std::string LogFile::open(const std::string& path, bool afresh) {
    close();
    path_ = path;
    failure_.clear();
    written_ = 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (afresh ? O_TRUNC : O_APPEND);
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) return "cannot open " + path + ": " + std::strerror(errno);
    // Fewer than 64 KiB wait between calls, so a piece of up to 64 KiB fits without reallocation.
    pending_.reserve(2 * write_size);
    return {};
}

void LogFile::add(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() >= write_size) flush();
}

void LogFile::add(std::string_view text) {
    add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void LogFile::flush() {
    std::size_t done = 0;
    while (fd_ >= 0 && done < pending_.size()) {
        // A write may take only part: with 100 bytes pending and 60 taken, the next pass offers
        // the last 40.
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            fail(n < 0 ? errno : ENOSPC);
        }
    }
    pending_.clear();
}

void LogFile::close() {
    flush();
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before the close, so that fail() does not close the same descriptor again.
    fd_ = -1;
    if (::close(fd) != 0 && failure_.empty()) fail(errno);
}

// The file stops here: nothing more is written to it, and what it holds stays.
void LogFile::fail(int error) {
    failure_ = "cannot write " + path_ + ": " + std::strerror(error) + " (stopped after " +
               std::to_string(written_) + " bytes)";
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

} // namespace nelmo::platform::posix
