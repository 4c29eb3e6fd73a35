// The Dialing Directory: ten named modem dialing commands, kept in DIALER.DAT.
#pragma once

#include "core/dialer_state.hpp"
#include "platform/platform.hpp"
#include "platform/video_memory.hpp"
#include "setup/user_memory.hpp"
#include "transfer/record_file.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::dialer {

inline constexpr std::size_t directory_size = sizeof(DialingDirectory);
inline constexpr int entry_count = 10;
// The columns of an entry the screen shows and edits: the name and the phone number.
inline constexpr int edited_columns = 70;
inline constexpr int name_columns = 20;

using DirectoryImage = std::array<std::uint8_t, directory_size>;

inline constexpr transfer::FileTexts dialing_directory_texts{
    "New Dialing Drectory Created", "Disk Full While Writing Dialing Directory",
    "Dialing Directory Not Stored: "};
inline constexpr std::string_view open_error_message = "Error While Opening Dialing Directory";
inline constexpr std::string_view access_error_message = "Dialing Directory Access Error";
inline constexpr std::string_view retry_prompt =
    "Can't find DIALER.DAT. F1 to cancel, space to try again.";
inline constexpr std::string_view stored_message = "New Dialing Directory written to diskette.";
inline constexpr std::string_view hung_up_message = "Phone line ON Hook (hang up).";

DialingDirectory built_in_directory();
DirectoryImage directory_image(const DialingDirectory& directory);
DialingDirectory directory_from_image(const DirectoryImage& image);
// Byte `column` (0-71) of entry `entry` (0-9), as the screen's row 12 + entry shows it.
std::uint8_t& entry_byte(DialingDirectory& directory, int entry, int column);
std::uint8_t entry_byte(const DialingDirectory& directory, int entry, int column);
// The control block of DIALER.DAT in the current directory of the current drive.
platform::FileControlBlock directory_file_control_block();

setup::LoadResult load_dialing_directory(core::Terminal& t, std::uint8_t display_adapter);
void read_dialing_directory(core::Terminal& t);
// Anything but `written` is shown instead of the confirmation.
transfer::WriteOutcome store_dialing_directory(core::Terminal& t);

void run_dialing_directory(core::Terminal& t);

} // namespace nelmo::dialer
