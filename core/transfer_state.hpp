// The state of the file commands: capture, the two 128-byte buffers, the receive and send
// files, and the host's requests for a transfer.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nelmo::transfer {

inline constexpr std::size_t record_length = 128;
using Record = std::array<std::uint8_t, record_length>;

// A transfer file: under DOS 1 an FCB, which keeps its drive, name and extension from one
// command to the next; from DOS 2 on the path as typed and its handle.
struct TransferFile {
    platform::FileControlBlock fcb;
    std::string path;
    platform::FileHandle handle;
};

struct TransferState {
    std::uint8_t capture_active = 0;
    std::uint8_t await_line_start = 0; // received bytes are dropped up to the first LF
    std::uint8_t capture_fill = 0;     // bytes held in capture_buffer
    std::uint8_t full_disk_seen =
        0; // a run's record met a full disk; the next byte or pause says so
    std::uint8_t host_requested_receive = 0;
    std::uint8_t host_requested_send = 0;
    std::uint8_t xmodem_selected = 0;
    std::uint8_t mode_letter = 0;
    std::uint8_t shown_drive = 0; // the default drive the last directory line showed, 0 = A:
    Record capture_buffer{};      // on its way to receive_file
    Record send_buffer{};         // the record last read from send_file
    TransferFile receive_file;
    TransferFile send_file;
};

// The state of an XMODEM transfer, in either direction.
struct XmodemState {
    std::uint8_t crc_mode = 0;
    std::uint8_t block_number = 0;
    std::uint16_t block_count = 0;
    std::uint8_t error_count = 0;
    std::uint8_t soh_seen = 0;
    std::uint8_t block_sum = 0;
    std::uint16_t crc_register = 0;
};

} // namespace nelmo::transfer
