/*
 * Carries out file operations on file control blocks with POSIX calls. host_path first turns the
 * drive, name and extension into a path; the opened descriptor then stays in fcb.handle until
 * close_file, a negative value meaning no open file. Looking up, opening, reading, writing,
 * syncing and deleting run through attempt, which asks the critical-error handler about hardware
 * errors and may run the same step again, so each step has to start from its beginning. Records
 * are addressed by an offset computed from the FCB, so the descriptor's own position plays no
 * part.
 */
#include "platform/posix/posix_files.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace nelmo::platform::posix {

namespace {

constexpr int drive_c = 3; // FCB drive numbers: 0 current, 1 A:, 3 C:
constexpr std::uint8_t reading = 0x00;
constexpr std::uint8_t writing = 0x01; // the error class bit DOS sets for a write

// Drops the padding spaces and puts the dot in only when there is an extension: "PARAMS  " with
// "DAT" gives PARAMS.DAT, with a blank extension PARAMS. All blanks give an empty name, which
// host_path refuses.
std::string fcb_name(const FileControlBlock& fcb) {
    std::string name;
    for (const char c : fcb.name) {
        if (c != ' ') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string extension;
    for (const char c : fcb.extension) {
        if (c != ' ') extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!extension.empty()) name += "." + extension;
    return name;
}

// An existing entry of `directory` equal to `name` but for case.
std::optional<std::string> case_match(const std::string& directory, const std::string& name) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            // Copied before closedir, which ends the life of the entry. If several names differ
            // only in case, the first one readdir delivers is taken.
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
        // Compared with the count at construction, so that only an exception begun since then
        // closes the file, and not one already under way when the guard was made.
        if (std::uncaught_exceptions() > exceptions_ && handle_ >= 0) {
            ::close(handle_);
            handle_ = -1;
        }
    }

  private:
    int& handle_;
    int exceptions_ = std::uncaught_exceptions();
};

bool exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // missing.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// Only the hardware class reaches the critical-error handler; attempt fails the other two at once.
FileError classify_errno(int error_number) {
    switch (error_number) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return FileError::hardware;
    case ENOSPC:
    case EDQUOT: return FileError::disk_full;
    default: return FileError::other;
    }
}

void PosixFiles::map_drive(char letter, std::string directory) {
    // The table counts from 0, so 'd' and 'D' both give 3. Characters outside A to Z are ignored.
    const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (index >= 0 && index < 26) drives_[static_cast<std::size_t>(index)] = std::move(directory);
}

// Kept absolute, so that changing the current directory does not move it.
std::string PosixFiles::use_settings_directory(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(directory, error);
    if (!error) std::filesystem::create_directories(path, error);
    // Each step runs only if the one before succeeded, and settings_ changes only after all of
    // them, so a failure keeps the previous directory.
    if (!error && !std::filesystem::is_directory(path, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) return "cannot use the settings directory " + directory + ": " + error.message();
    settings_ = path.string();
    return {};
}

std::optional<std::string> PosixFiles::host_path(const FileControlBlock& fcb) const {
    std::string directory = fcb.drive == 0 && !settings_.empty() ? settings_ : ".";
    if (fcb.drive != 0 && fcb.drive != drive_c) {
        // FCB drives count from 1 and the table from 0: drive 4, D:, is entry 3. Drives 0 and 3
        // never get here, so a mapping for C: has no effect.
        if (fcb.drive > 26 || drives_[fcb.drive - 1u].empty()) return std::nullopt;
        directory = drives_[fcb.drive - 1u];
    }
    const std::string name = fcb_name(fcb);
    if (name.empty()) return std::nullopt;
    const std::string exact = directory + "/" + name;
    // The exact upper-case name wins over a variant in another case, and the directory is read
    // only when it is missing. With no match the upper-case path is returned, which is the name a
    // new file gets.
    if (exists(exact)) return exact;
    if (const auto other_case = case_match(directory, name)) return directory + "/" + *other_case;
    return exact;
}

template <typename Operation>
PosixFiles::Outcome PosixFiles::attempt(Operation operation, std::uint8_t error_class) {
    for (;;) {
        // Cleared so that an error left by an earlier call is not taken for this operation's.
        errno = 0;
        if (operation()) return Outcome::done;
        if (classify_errno(errno) != FileError::hardware || critical_ == nullptr) {
            return Outcome::failed;
        }
        switch (critical_->critical_error(error_class)) {
        // Continues the outer loop, which runs the whole operation again; there is no limit on the
        // number of retries.
        case CriticalAnswer::retry: continue;
        case CriticalAnswer::ignore: return Outcome::ignored;
        case CriticalAnswer::abort: return Outcome::failed;
        }
    }
}

bool PosixFiles::find_file(const FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    struct stat st {};
    // An ignored error counts as not found, since st was not filled in. The mode is looked at only
    // after stat succeeded.
    return attempt([&] { return ::stat(path->c_str(), &st) == 0; }, reading) == Outcome::done &&
           S_ISREG(st.st_mode);
}

bool PosixFiles::open_file(FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    int fd = -1;
    const auto open = [&] {
        fd = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
        // A file that may not be written is still opened for reading; a write_record on it then
        // fails with record_disk_full.
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
        }
        return fd >= 0;
    };
    // Ignoring the error is a failure here too, as there is no descriptor to go on with.
    if (attempt(open, reading) != Outcome::done) return false;
    fcb.handle = fd;
    fcb.record_size = 128;
    fcb.current_record = 0;
    return true;
}

bool PosixFiles::create_file(FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    int fd = -1;
    const auto create = [&] {
        // An existing file is emptied, including one host_path found under another case.
        fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd >= 0;
    };
    if (attempt(create, writing) != Outcome::done) return false;
    fcb.handle = fd;
    fcb.record_size = 128;
    fcb.current_record = 0;
    return true;
}

std::uint8_t PosixFiles::read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) {
    if (fcb.handle < 0) return record_end_of_file;
    const CloseOnUnwind guard(fcb.handle);
    // Record 2 of 128 bytes starts at 256. In a 300-byte file it gets 44 bytes, the remaining 84
    // are zeroed and the result is record_partial; record 3 gets none and ends the file.
    const off_t start = static_cast<off_t>(fcb.current_record) * fcb.record_size;
    std::size_t got = 0;
    const auto read = [&] {
        // A retry reads the record from its start, not from where the failed attempt stopped.
        got = 0;
        while (got < record.size()) {
            const ssize_t n = ::pread(fcb.handle, record.data() + got, record.size() - got,
                                      start + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    };
    const Outcome outcome = attempt(read, reading);
    // A failed read looks like the end of the file to the caller, and the current record stays
    // where it is.
    if (outcome == Outcome::failed || (outcome == Outcome::done && got == 0)) {
        return record_end_of_file;
    }
    // An ignored error delivers a record of zeros, reported as fully read, and moves on to the
    // next one.
    if (outcome == Outcome::ignored) got = 0;
    std::fill(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(), 0);
    ++fcb.current_record;
    return outcome == Outcome::ignored || got == record.size() ? record_read : record_partial;
}

std::uint8_t PosixFiles::write_record(FileControlBlock& fcb, std::span<const std::uint8_t> record) {
    if (fcb.handle < 0) return record_disk_full;
    const CloseOnUnwind guard(fcb.handle);
    const off_t start = static_cast<off_t>(fcb.current_record) * fcb.record_size;
    const auto write = [&] {
        std::size_t done = 0;
        while (done < record.size()) {
            const ssize_t n = ::pwrite(fcb.handle, record.data() + done, record.size() - done,
                                       start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes nothing is treated as a full disk, so attempt fails it
                // without asking the handler.
                if (n == 0) errno = ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    // Any failure is reported as a full disk and leaves the current record unchanged; an ignored
    // one counts as written.
    if (attempt(write, writing) == Outcome::failed) return record_disk_full;
    ++fcb.current_record;
    return record_written;
}

bool PosixFiles::close_file(FileControlBlock& fcb) {
    if (fcb.handle < 0) return false;
    int fd = fcb.handle;
    // The FCB is marked closed before anything can fail or throw; from here the local descriptor
    // is the one the guard closes.
    fcb.handle = -1;
    const CloseOnUnwind guard(fd);
    const auto sync_and_close = [&] {
        // Only the sync is repeated on a retry. EINVAL and EROFS come from files that cannot be
        // synced and count as success.
        return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    };
    const Outcome outcome = attempt(sync_and_close, writing);
    // Closed once, after the retries and even when the sync failed, so the descriptor does not
    // leak.
    const bool closed = ::close(fd) == 0;
    return outcome != Outcome::failed && closed;
}

bool PosixFiles::delete_file(const FileControlBlock& fcb) {
    const auto path = host_path(fcb);
    if (!path) return false;
    // As with writing, an error the handler answers with ignore counts as success.
    return attempt([&] { return ::unlink(path->c_str()) == 0; }, writing) != Outcome::failed;
}

} // namespace nelmo::platform::posix
