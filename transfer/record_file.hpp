// Writing a file of records and telling the user how it went. The settings files are written
// whole as one FCB record; the receive file of capture and XMODEM gets one record at a time.
// Both report with the same outcomes and the same words.
#pragma once

#include "platform/platform.hpp"
#include "platform/video_memory.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

enum class WriteOutcome : std::uint8_t { written, no_directory_space, disk_full, close_failed };

// Whether an existing file is written over in place or replaced by a new, empty one.
enum class FileWrite : std::uint8_t { open_or_create, create };

// What a settings file's loader and store show.
struct FileTexts {
    std::string_view created;    // a new file made at start-up
    std::string_view disk_full;  // the disk filled up while the file was written
    std::string_view not_stored; // opens a failed store's message
};

inline constexpr std::string_view directory_full_text = "Disk Directory Full";
inline constexpr std::string_view swap_error_text = "Disk Swap Error - See User Manual";

// Writes `record` as the whole file and closes it. A file created here that a full disk cut
// off is deleted again, so that no truncated file is left to refuse a later start.
WriteOutcome write_record_file(core::Terminal& t, platform::FileControlBlock& fcb,
                               std::span<const std::uint8_t> record, FileWrite how);

// The words of a failed write ("Disk Directory Full", ...), empty for `written`.
std::string_view failure_text(WriteOutcome outcome, const FileTexts& texts);
// A failed store: "SET UP Data Not Stored: " and the failure's words.
std::string store_failure_text(WriteOutcome outcome, const FileTexts& texts);

// A start-up load that failed: its words at the cursor and kept for the restored terminal, two
// beeps around a short pause, the terminal cursor back at `cursor`.
void report_load_failure(core::Terminal& t, std::string_view text, platform::CursorPosition cursor);
// A file that start-up created: a beep, its words, a short pause and a beep.
void report_file_created(core::Terminal& t, std::string_view text);

} // namespace nelmo::transfer
