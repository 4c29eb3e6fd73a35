// One file of the session's record, written behind: bytes are gathered in memory and written
// in large pieces, when enough have gathered or when the terminal waits, so that recording a
// flood costs a write every few dozen kilobytes. The first failure to write stops the file
// where it stands (what reached it stays) and is kept for the user.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform::posix {

class LogFile {
  public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { close(); }

    // Opens `path` to append to it, or emptied first when `afresh`; an error text naming the
    // file, empty on success.
    std::string open(const std::string& path, bool afresh);
    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    void add(std::span<const std::uint8_t> bytes);
    void add(std::string_view text);
    // Writes what has gathered.
    void flush();
    // Flushes and closes; a failure of the close counts as a failure to write.
    void close();

    bool failed() const { return !failure_.empty(); }
    // What went wrong, for the user: the file, the reason, and how much of it was written.
    const std::string& failure() const { return failure_; }
    std::uint64_t written() const { return written_; }

  private:
    void fail(int error);

    int fd_ = -1;
    std::string path_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t written_ = 0;
    std::string failure_;
};

} // namespace nelmo::platform::posix
