// The file services of the DOS 2 generation on Linux. Drive C: is "/" and its current directory
// the process's; other letters only where an option maps them to a directory, each with a
// current directory of its own, and ".." never leads above a drive's root. An existing settings
// file whose name matches in another case is used, so PARAMS.DAT may be params.dat.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::platform::posix {

// What a failed operation means to the program.
enum class FileError : std::uint8_t { hardware, disk_full, other };
FileError classify_errno(int error_number);

class PosixFiles final : public Files {
  public:
    PosixFiles();
    // `directory` for a drive letter other than C:; empty leaves it invalid.
    void map_drive(char letter, std::string directory);
    // The settings files (the FCBs of the current drive) are found and created in `directory`
    // instead of the current directory, which is created when missing; an error text for the
    // user, empty on success.
    std::string use_settings_directory(const std::string& directory);
    std::string settings_place() const override;

    bool find_file(const FileControlBlock& fcb) override;
    bool open_file(FileControlBlock& fcb) override;
    bool create_file(FileControlBlock& fcb) override;
    std::uint8_t read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) override;
    std::uint8_t write_record(FileControlBlock& fcb, std::span<const std::uint8_t> record) override;
    bool close_file(FileControlBlock& fcb) override;
    bool delete_file(const FileControlBlock& fcb) override;

    bool find_file(std::string_view path) override;
    std::optional<FileHandle> open_file(std::string_view path) override;
    std::optional<FileHandle> create_file(std::string_view path) override;
    std::optional<std::size_t> read_record(FileHandle& file,
                                           std::span<std::uint8_t> record) override;
    bool write_record(FileHandle& file, std::span<const std::uint8_t> record) override;
    bool commit_records(FileHandle& file) override;
    std::string failure_reason() const override { return reason_; }
    bool close_file(FileHandle& file) override;
    bool delete_file(std::string_view path) override;

    std::uint8_t current_drive() override { return static_cast<std::uint8_t>(current_); }
    void select_drive(std::uint8_t drive) override;
    std::string current_directory() override;
    bool change_directory(std::string_view path) override;
    std::optional<std::uint64_t> free_space(std::uint8_t drive) override;

    // Hands the records that wait to the system, as the terminal goes idle; a failure is
    // reported by the handle's next write or its close.
    void write_pending();

    // Where a settings file lives: the host path an FCB names, the case of an existing file
    // kept; nothing for a bad drive.
    std::optional<std::string> host_path(const FileControlBlock& fcb) const;

    // A typed path resolved: its drive (0 = A:), the host path, and for a mapped drive the
    // directory below the drive's root; nothing for a drive that is not there.
    struct Resolved {
        int drive = 0;
        std::string host;
        std::string below_root;
    };
    std::optional<Resolved> resolve(std::string_view path) const;

  private:
    static constexpr int drive_c = 2; // 0 = A:
    enum class Outcome : std::uint8_t { done, failed, ignored };
    // Runs the critical-error handler for a hardware error; retry runs `operation` again.
    template <typename Operation> Outcome attempt(Operation operation, std::uint8_t error_class);
    // Reads at `start`, the rest of the record filled out with 0x00; the count, or nothing.
    std::optional<std::size_t> read_at(int& fd, std::int64_t start, std::span<std::uint8_t> record);
    bool write_at(int& fd, std::int64_t start, std::span<const std::uint8_t> record);
    bool close_descriptor(int fd);
    bool find_host(const std::string& host);
    static std::string why_not_created(const std::string& host, int error_number);
    std::optional<int> create_host(const std::string& host, int flags);
    std::string drive_directory(int drive) const;

    // Records of a handle not yet handed to the system: a flood written a record at a time would
    // cost a system call per 128 bytes. They go out once 64 KiB are there, once the first of
    // them has waited a tenth of a second, when the terminal goes idle, and before a read or
    // close of the file.
    struct WriteBehind {
        int fd = -1;
        std::int64_t start = 0; // where the first of the bytes goes
        std::vector<std::uint8_t> bytes;
        TimePoint since{};
    };
    // Writes what waits; false when not all of it reached the disk. `fd` is the handle's own,
    // closed on the way when the exit path passes.
    bool flush_write_behind(int& fd);
    bool take_pending_failure(int fd);

    WriteBehind pending_;
    std::string reason_; // why the last create failed
    int failed_fd_ = -1; // the handle whose records write_pending could not write
    std::array<std::string, 26> drives_{};
    std::string settings_;
    std::array<std::string, 26> below_root_{}; // the current directory of each mapped drive
    int current_ = drive_c;
};

} // namespace nelmo::platform::posix
