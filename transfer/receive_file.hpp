// What capture and XMODEM receive share on the receive file: appending the CaptureBuffer,
// closing with the diskette prompt, and the RCV mark.
#pragma once

#include "transfer/record_file.hpp"

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// Whether the close ends a transfer that the status line shows as on line.
enum class CloseWithin : std::uint8_t { dialog, running_transfer };

// Whether the record must be on the disk when the write returns (an XMODEM block, before its
// ACK), or may wait on its way with the ones after it (capture).
enum class RecordWait : std::uint8_t { may_wait, none };

// Appends the CaptureBuffer's 128 bytes; a full disk shows "Disk full. Receive terminated".
WriteOutcome write_receive_record(core::Terminal& t, RecordWait wait = RecordWait::may_wait);
// "Disk full. Receive terminated" on a new line.
void show_disk_full(core::Terminal& t);
// Closes the receive file, asking for the diskette as long as the close fails and the file is
// still there to close; within a running transfer LOCAL stands on the status line meanwhile.
void close_receive_file(core::Terminal& t, CloseWithin within);
// Puts out the RCV mark.
void erase_rcv_mark(core::Terminal& t);

} // namespace nelmo::transfer
