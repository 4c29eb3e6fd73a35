// The file services of the DOS 2 generation on Linux. Drive C: is "/", its current directory
// the process's; other letters only where an option maps them to a directory. An existing
// file whose name matches in another case is used, so PARAMS.DAT may be params.dat.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <optional>
#include <string>

namespace nelmo::platform::posix {

// What a failed operation means to the program.
enum class FileError : std::uint8_t { hardware, disk_full, other };
FileError classify_errno(int error_number);

class PosixFiles final : public Files {
  public:
    // `directory` for a drive letter other than C:; empty leaves it invalid.
    void map_drive(char letter, std::string directory);
    // The settings files (the FCBs of the current drive) are found and created in `directory`
    // instead of the current directory, which is created when missing; an error text for the
    // user, empty on success.
    std::string use_settings_directory(const std::string& directory);

    bool find_file(const FileControlBlock& fcb) override;
    bool open_file(FileControlBlock& fcb) override;
    bool create_file(FileControlBlock& fcb) override;
    std::uint8_t read_record(FileControlBlock& fcb, std::span<std::uint8_t> record) override;
    std::uint8_t write_record(FileControlBlock& fcb, std::span<const std::uint8_t> record) override;
    bool close_file(FileControlBlock& fcb) override;
    bool delete_file(const FileControlBlock& fcb) override;

    // The host path an FCB names, the case of an existing file kept; nothing for a bad drive.
    std::optional<std::string> host_path(const FileControlBlock& fcb) const;

  private:
    enum class Outcome : std::uint8_t { done, failed, ignored };
    // Runs the critical-error handler for a hardware error; retry runs `operation` again.
    template <typename Operation> Outcome attempt(Operation operation, std::uint8_t error_class);

    std::array<std::string, 26> drives_{};
    std::string settings_;
};

} // namespace nelmo::platform::posix
