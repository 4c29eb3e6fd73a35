/*
 * Serves DOS-style file calls, by FCB or by handle, with POSIX descriptors. A name first becomes a
 * host path, through host_path for an FCB and resolve for a typed path; the work on the file then
 * runs through attempt, which puts hardware errors to the critical-error handler and repeats the
 * operation on retry. FCB records go straight to their offset, while handle writes gather in
 * pending_, for one file at a time, and are flushed before a read or a switch to another file. The
 * handler may leave by an exception, so reads, writes and closes guard their descriptor with
 * CloseOnUnwind.
 */
#include "platform/posix/files/posix_files.hpp"

#include "platform/posix/clock/steady_time.hpp"
#include "platform/posix/files/settings_home.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace nelmo::platform::posix {

namespace {

constexpr std::uint8_t reading = 0x00;
constexpr std::uint8_t writing = 0x01; // the error class bit DOS sets for a write

// 'c' and 'C' both give 2. A character that is no letter can fall outside 0 to 25, so the caller
// checks the range or the letter.
int drive_index(char letter) {
    return std::toupper(static_cast<unsigned char>(letter)) - 'A';
}

// The names of a path between '/', with "." dropped and ".." taking one back, never above
// where the path starts.
std::vector<std::string> path_names(std::string_view below, std::string_view path) {
    // `below` is walked first, so ".." in `path` can climb out of it: "a/b" with "../x" gives a,
    // x, and a ".." with no name left is dropped.
    std::vector<std::string> names;
    for (const std::string_view text : {below, path}) {
        std::size_t start = 0;
        // `<=` lets an empty text or a trailing '/' yield one last empty name, which is skipped;
        // start then passes the size and the loop ends.
        while (start <= text.size()) {
            const auto end = std::min(text.find('/', start), text.size());
            const auto name = text.substr(start, end - start);
            if (name == "..") {
                if (!names.empty()) names.pop_back();
            } else if (!name.empty() && name != ".") {
                names.emplace_back(name);
            }
            start = end + 1;
        }
    }
    return names;
}

std::string joined(const std::vector<std::string>& names, char separator) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : std::string(1, separator)) + name;
    return text;
}

bool is_regular(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as one.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An existing entry of `directory` equal to `name` but for case.
std::optional<std::string> case_match(const std::string& directory, const std::string& name) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        // With several names that differ only in case, the first in directory order wins, and that
        // order is not sorted.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Closes the FCB's file when an exception (the exit path, out of the critical-error handler)
// passes: the FCB's owner is being unwound and never gets to close it.
class CloseOnUnwind {
  public:
    explicit CloseOnUnwind(int& handle) : handle_(handle) {}
    CloseOnUnwind(const CloseOnUnwind&) = delete;
    CloseOnUnwind& operator=(const CloseOnUnwind&) = delete;
    ~CloseOnUnwind() {
        // Compared with the count at construction, not with zero, so a guard built while another
        // exception is already unwinding does not close the file on a normal return.
        if (std::uncaught_exceptions() > exceptions_ && handle_ >= 0) {
            ::close(handle_);
            // handle_ refers to the caller's variable, so the caller too sees the file as closed
            // and does not close the number again.
            handle_ = -1;
        }
    }

  private:
    int& handle_;
    int exceptions_ = std::uncaught_exceptions();
};

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow the link, so a symbolic link whose target is missing still counts as
    // an existing entry.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

FileError classify_errno(int error_number) {
    switch (error_number) {
    case EIO:
    case ENXIO:
    case ENODEV:
    // The errors of this group are the ones that attempt puts to the critical-error handler; the
    // others fail at once.
    case ENOMEDIUM: return FileError::hardware;
    case ENOSPC:
    case EDQUOT: return FileError::disk_full;
    default: return FileError::other;
    }
}

PosixFiles::PosixFiles() {
    drives_[drive_c] = "/";
}

void PosixFiles::map_drive(char letter, std::string directory) {
    const int index = drive_index(letter);
    // C: keeps its root "/", and a character outside the alphabet is ignored without an error.
    if (index >= 0 && index < 26 && index != drive_c) {
        drives_[static_cast<std::size_t>(index)] = std::move(directory);
    }
}

// C:'s current directory is the process's, so a name there is taken as it is.
std::string PosixFiles::drive_directory(int drive) const {
    if (drive == drive_c) return ".";
    const auto index = static_cast<std::size_t>(drive);
    return below_root_[index].empty() ? drives_[index] : drives_[index] + "/" + below_root_[index];
}

// Kept absolute, so that changing the current directory does not move it.
std::string PosixFiles::use_settings_directory(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(directory, error);
    // Missing parents are created as well, and a directory that is already there is no error.
    if (!error) std::filesystem::create_directories(path, error);
    if (!error && !std::filesystem::is_directory(path, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) return "cannot use the settings directory " + directory + ": " + error.message();
    // Set after the checks have passed, so a failure leaves the earlier setting in force.
    settings_ = path.string();
    return {};
}

std::string PosixFiles::settings_place() const {
    const char* home = std::getenv("HOME");
    return shown_directory(settings_, home != nullptr ? home : "");
}

std::optional<std::string> PosixFiles::host_path(const FileControlBlock& fcb) const {
    // An FCB counts drives from 1 with 0 for the current one, while drives_ counts from 0: FCB
    // drive 3 is index 2, C:.
    const int drive = fcb.drive == 0 ? current_ : fcb.drive - 1;
    if (drive >= 26 || drives_[static_cast<std::size_t>(drive)].empty()) return std::nullopt;
    // An FCB that names its drive explicitly bypasses the settings directory, even when that drive
    // is the current one.
    const bool settings_here = fcb.drive == 0 && !settings_.empty();
    const std::string directory = settings_here ? settings_ : drive_directory(drive);
    const std::string name = fcb_file_name(fcb);
    if (name.empty()) return std::nullopt;
    const std::string exact = directory + "/" + name;
    // An exact match goes before one in another case, so with both PARAMS.DAT and params.dat
    // present the spelling asked for is used.
    if (exists(exact)) return exact;
    if (const auto other_case = case_match(directory, name)) return directory + "/" + *other_case;
    // Nothing is there under any case: a create then uses the name as the FCB spells it, and an
    // open fails in the system call.
    return exact;
}

std::optional<PosixFiles::Resolved> PosixFiles::resolve(std::string_view path) const {
    std::string text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    int drive = current_;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        // The letter test above keeps the index within drives_. What follows the colon may be
        // relative: "D:x" starts at D:'s own current directory.
        drive = drive_index(text[0]);
        text.erase(0, 2);
    }
    if (drives_[static_cast<std::size_t>(drive)].empty()) return std::nullopt;
    // A C: path goes to the system as typed, with its slashes turned, so the kernel handles ".."
    // and relative names; a bare "C:" becomes ".".
    if (drive == drive_c) return Resolved{drive, text.empty() ? "." : text, {}};
    const bool absolute = !text.empty() && text.front() == '/';
    // With D: mapped to /srv/d and its current directory at a/b, "D:..\x" gives /srv/d/a/x, while
    // "D:\x" starts from the root and gives /srv/d/x.
    const auto names =
        path_names(absolute ? "" : below_root_[static_cast<std::size_t>(drive)], text);
    const std::string below = joined(names, '/');
    const auto& root = drives_[static_cast<std::size_t>(drive)];
    return Resolved{drive, below.empty() ? root : root + "/" + below, below};
}

// `operation` returns true on success and leaves its error in errno otherwise. It may run several
// times, so it has to reset its own progress at the start. Without a handler a hardware error
// simply fails.
template <typename Operation>
PosixFiles::Outcome PosixFiles::attempt(Operation operation, std::uint8_t error_class) {
    for (;;) {
        // Cleared so that an error left over from an earlier call cannot be taken for this
        // operation's.
        errno = 0;
        if (operation()) return Outcome::done;
        if (classify_errno(errno) != FileError::hardware || critical_ == nullptr) {
            return Outcome::failed;
        }
        switch (critical_->critical_error(error_class)) {
        case CriticalAnswer::retry: continue;
        // Kept apart from done because each caller decides what it means: reads, writes and
        // deletes go on as if they had succeeded, while opening or creating has no descriptor to
        // go on with.
        case CriticalAnswer::ignore: return Outcome::ignored;
        case CriticalAnswer::abort: return Outcome::failed;
        }
    }
}

bool PosixFiles::find_host(const std::string& host) {
    struct stat st {};
    // After an ignored error st is still unfilled, so the result has to be done before the type is
    // looked at.
    return attempt([&] { return ::stat(host.c_str(), &st) == 0; }, reading) == Outcome::done &&
           S_ISREG(st.st_mode);
}

// A name that is taken by something other than a regular file is told by what it is: the
// system's own word for it would be "File exists".
std::string PosixFiles::why_not_created(const std::string& host, int error_number) {
    struct stat st {};
    // lstat looks at the entry itself, as O_EXCL does: a symbolic link blocks the create whatever
    // it points to, and ends up as "Not a regular file".
    if (error_number == EEXIST && ::lstat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
        if (S_ISFIFO(st.st_mode)) return "A FIFO, not a regular file";
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "A device, not a regular file";
        if (!S_ISREG(st.st_mode)) return "Not a regular file";
    }
    return std::strerror(error_number);
}

// The caller's flags decide about an existing file: O_TRUNC empties it for an FCB, O_EXCL refuses
// it for a handle. On failure reason_ holds the text for failure_reason.
std::optional<int> PosixFiles::create_host(const std::string& host, int flags) {
    int fd = -1;
    const auto create = [&] {
        fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, 0666);
        return fd >= 0;
    };
    if (attempt(create, writing) != Outcome::done) {
        reason_ = why_not_created(host, errno);
        return std::nullopt;
    }
    return fd;
}

bool PosixFiles::find_file(const FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    return path && find_host(*path);
}

bool PosixFiles::open_file(FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    int fd = -1;
    const auto open = [&] {
        fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
        // A file that may not be written is still opened for reading; a later write_record on it
        // fails and reports record_disk_full.
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
        }
        return fd >= 0;
    };
    if (attempt(open, reading) != Outcome::done) return false;
    struct stat st {};
    fcb.handle = fd;
    fcb.record_size = 128;
    fcb.current_record = 0;
    fcb.file_size = ::fstat(fd, &st) == 0 ? static_cast<std::uint32_t>(st.st_size) : 0;
    return true;
}

bool PosixFiles::create_file(FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    const auto fd = path ? create_host(*path, O_TRUNC) : std::nullopt;
    if (!fd) return false;
    fcb.handle = *fd;
    fcb.record_size = 128;
    fcb.current_record = 0;
    fcb.file_size = 0;
    return true;
}

std::optional<std::size_t> PosixFiles::read_at(int& fd, std::int64_t start,
                                               std::span<std::uint8_t> record) {
    const CloseOnUnwind guard(fd);
    std::size_t got = 0;
    const auto read = [&] {
        // A retry starts the whole record again, so the count of the failed try must go.
        got = 0;
        while (got < record.size()) {
            const ssize_t n = ::pread(fd, record.data() + got, record.size() - got,
                                      static_cast<off_t>(start) + static_cast<off_t>(got));
            // A signal that interrupts the call is no error; the same piece is asked for again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    };
    const Outcome outcome = attempt(read, reading);
    if (outcome == Outcome::failed) return std::nullopt;
    // An ignored error passes for a full record, so nothing is zeroed and the buffer keeps
    // whatever bytes it holds.
    if (outcome == Outcome::ignored) got = record.size();
    // In a 300-byte file, the 128-byte record at 256 gets 44 bytes and 84 zeros.
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(), 0);
    return got;
}

bool PosixFiles::write_at(int& fd, std::int64_t start, std::span<const std::uint8_t> record) {
    const CloseOnUnwind guard(fd);
    const auto write = [&] {
        std::size_t done = 0;
        while (done < record.size()) {
            const ssize_t n = ::pwrite(fd, record.data() + done, record.size() - done,
                                       static_cast<off_t>(start) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes nothing sets no errno; as ENOSPC it counts as a full disk and
                // ends the loop instead of spinning.
                if (n == 0) errno = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    return attempt(write, writing) != Outcome::failed;
}

bool PosixFiles::close_descriptor(int fd) {
    const CloseOnUnwind guard(fd);
    const auto sync_and_close = [&] {
        // Syncing before the close brings delayed write errors out while a retry is still
        // possible. EINVAL and EROFS mean that the descriptor cannot be synced, which is no loss
        // of data.
        return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    };
    const Outcome outcome = attempt(sync_and_close, writing);
    // Outside attempt, because close must not be repeated: the number may already belong to
    // another file. It runs even when the sync failed.
    const bool closed = ::close(fd) == 0;
    return outcome != Outcome::failed && closed;
}

std::uint8_t PosixFiles::read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) {
    if (fcb.handle < 0) return record_end_of_file;
    // Widened to 64 bits before multiplying, so a high record number does not overflow.
    const std::int64_t start = std::int64_t{fcb.current_record} * fcb.record_size;
    const auto got = read_at(fcb.handle, start, record);
    // With 300 bytes and 128-byte records, records 0 and 1 are full, record 2 is partial and
    // record 3 ends the file.
    if (!got || *got == 0) return record_end_of_file;
    ++fcb.current_record;
    return *got == record.size() ? record_read : record_partial;
}

std::uint8_t PosixFiles::write_record(FileControlBlock& fcb, std::span<const std::uint8_t> record) {
    if (fcb.handle < 0) return record_disk_full;
    const std::int64_t start = std::int64_t{fcb.current_record} * fcb.record_size;
    if (!write_at(fcb.handle, start, record)) return record_disk_full;
    ++fcb.current_record;
    const auto end = static_cast<std::uint32_t>(start + static_cast<std::int64_t>(record.size()));
    // Rewriting an earlier record leaves the size alone; only a write past the end raises it.
    fcb.file_size = std::max(fcb.file_size, end);
    return record_written;
}

bool PosixFiles::close_file(FileControlBlock& fcb) {
    if (fcb.handle < 0) return false;
    const int fd = fcb.handle;
    // Cleared before the descriptor is closed, so the FCB holds no stale number whether the close
    // succeeds, fails or unwinds.
    fcb.handle = -1;
    return close_descriptor(fd);
}

bool PosixFiles::delete_file(const FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    return attempt([&] { return ::unlink(path->c_str()) == 0; }, writing) != Outcome::failed;
}

bool PosixFiles::find_file(std::string_view path) {
    const auto resolved = resolve(path);
    return resolved && find_host(resolved->host);
}

// Only a regular file: a directory cannot be read, and a device or a pipe would hold the
// transfer waiting for data that may never come.
std::optional<FileHandle> PosixFiles::open_file(std::string_view path) {
    const auto resolved = resolve(path);
    if (!resolved || !is_regular(resolved->host)) return std::nullopt;
    int fd = -1;
    const auto open = [&] {
        fd = ::open(resolved->host.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0;
    };
    if (attempt(open, reading) != Outcome::done) return std::nullopt;
    return FileHandle{fd};
}

// Nothing of that name may be there: no file is replaced, and no directory, device or pipe
// becomes a receive file.
std::optional<FileHandle> PosixFiles::create_file(std::string_view path) {
    const auto resolved = resolve(path);
    // Cleared first, so that a bad drive does not report the reason of an earlier create.
    reason_.clear();
    if (!resolved) return std::nullopt;
    const auto fd = create_host(resolved->host, O_EXCL);
    if (!fd) return std::nullopt;
    return FileHandle{*fd};
}

std::optional<std::size_t> PosixFiles::read_record(FileHandle& file,
                                                   std::span<std::uint8_t> record) {
    // Waiting records have to reach the file first: the read must see them, and the flush moves
    // the file offset that is taken next.
    if (!file.is_open() || !flush_write_behind(file.value)) return std::nullopt;
    const off_t start = ::lseek(file.value, 0, SEEK_CUR);
    if (start < 0) return std::nullopt;
    const auto got = read_at(file.value, start, record);
    // read_at works by explicit position and leaves the offset alone, so it is moved here by the
    // bytes got. At the end of the file it stays put and the next read returns 0.
    if (got) ::lseek(file.value, start + static_cast<off_t>(*got), SEEK_SET);
    return got;
}

bool PosixFiles::flush_write_behind(int& fd) {
    if (pending_.fd != fd || pending_.bytes.empty()) return true;
    std::vector<std::uint8_t> bytes;
    // Taken out of pending_ before writing: if the write fails or an exception passes, these bytes
    // are not sent again on a later flush.
    bytes.swap(pending_.bytes);
    pending_.fd = -1;
    if (!write_at(fd, pending_.start, bytes)) return false;
    pending_.fd = fd;
    // The next batch continues where this one ended, and the descriptor's offset follows, since
    // pwrite does not move it and read_record starts from there.
    pending_.start += static_cast<std::int64_t>(bytes.size());
    ::lseek(fd, static_cast<off_t>(pending_.start), SEEK_SET);
    bytes.clear();
    // Hands the emptied buffer back so its capacity serves the next batch.
    pending_.bytes.swap(bytes);
    return true;
}

void PosixFiles::write_pending() {
    // A copy, because a failing flush resets pending_.fd and the number is still needed for
    // failed_fd_.
    int fd = pending_.fd;
    if (fd >= 0 && !flush_write_behind(fd)) failed_fd_ = fd;
}

// A failure of write_pending's, told once to the handle it concerns.
bool PosixFiles::take_pending_failure(int fd) {
    if (failed_fd_ != fd) return false;
    failed_fd_ = -1;
    return true;
}

// True means that the record was accepted, not that it is on disk: a failure may show at a later
// write, at commit_records or at close_file.
bool PosixFiles::write_record(FileHandle& file, std::span<const std::uint8_t> record) {
    constexpr std::size_t write_behind_bytes = 64 * 1024;
    constexpr auto write_behind_time = std::chrono::milliseconds(100);
    if (!file.is_open() || take_pending_failure(file.value)) return false;
    if (pending_.fd != file.value) {
        write_pending(); // another file's records go first; their failure waits for that file
        const off_t start = ::lseek(file.value, 0, SEEK_CUR);
        if (start < 0) return false;
        pending_.fd = file.value;
        pending_.start = start;
    }
    const TimePoint now = steady_now();
    // The age counts from the first record of a batch; later ones do not push the deadline back.
    if (pending_.bytes.empty()) pending_.since = now;
    pending_.bytes.insert(pending_.bytes.end(), record.begin(), record.end());
    // Records of 128 bytes go out at the 512th, or earlier at the first write that finds the batch
    // 100 ms old. The time is checked only when a record arrives, so the last ones need
    // write_pending, a commit or a close.
    if (pending_.bytes.size() < write_behind_bytes && now - pending_.since < write_behind_time) {
        return true;
    }
    return flush_write_behind(file.value);
}

bool PosixFiles::commit_records(FileHandle& file) {
    if (!file.is_open()) return true;
    return !take_pending_failure(file.value) && flush_write_behind(file.value);
}

bool PosixFiles::close_file(FileHandle& file) {
    if (!file.is_open()) return false;
    const bool flushed = !take_pending_failure(file.value) && flush_write_behind(file.value);
    // The system reuses descriptor numbers, so anything left under this one could end up in the
    // next file opened.
    if (pending_.fd == file.value) pending_ = WriteBehind{};
    const int fd = file.value;
    file.value = -1;
    // close_descriptor stands first so that the file is closed even when the flush failed.
    return close_descriptor(fd) && flushed;
}

bool PosixFiles::delete_file(std::string_view path) {
    const auto resolved = resolve(path);
    if (!resolved) return false;
    const auto remove = [&] { return ::unlink(resolved->host.c_str()) == 0; };
    return attempt(remove, writing) != Outcome::failed;
}

void PosixFiles::select_drive(std::uint8_t drive) {
    // A drive that is not mapped is ignored and the current one stays, so callers can tell by
    // asking current_drive.
    if (drive < 26 && !drives_[drive].empty()) current_ = drive;
}

std::string PosixFiles::current_directory() {
    std::string below = below_root_[static_cast<std::size_t>(current_)];
    if (current_ == drive_c) {
        std::array<char, 4096> buffer{};
        // Skips the leading '/': "/home/x" becomes "home\x", and the root an empty text, the same
        // form that mapped drives keep in below_root_.
        below = ::getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() + 1 : "";
    }
    std::replace(below.begin(), below.end(), '/', '\\');
    return below;
}

bool PosixFiles::change_directory(std::string_view path) {
    const auto resolved = resolve(path);
    if (!resolved) return false;
    // C: moves the whole process, while a mapped drive just remembers its place. Neither changes
    // which drive is current.
    if (resolved->drive == drive_c) return ::chdir(resolved->host.c_str()) == 0;
    struct stat st {};
    if (::stat(resolved->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    below_root_[static_cast<std::size_t>(resolved->drive)] = resolved->below_root;
    return true;
}

std::optional<std::uint64_t> PosixFiles::free_space(std::uint8_t drive) {
    // As in an FCB, 0 is the current drive and 1 is A:.
    const int index = drive == 0 ? current_ : drive - 1;
    if (index >= 26 || drives_[static_cast<std::size_t>(index)].empty()) return std::nullopt;
    struct statvfs vfs {};
    if (::statvfs(drive_directory(index).c_str(), &vfs) != 0) return std::nullopt;
    // Counts the blocks open to unprivileged users, in 64 bits so that large disks do not
    // overflow.
    return std::uint64_t{vfs.f_bavail} * vfs.f_frsize;
}

} // namespace nelmo::platform::posix
