// Capture to disk, started by the receive dialog once the receive file is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// CaptureBuffer empty, capture running from the next line start, RCV shown.
void start_capture(core::Terminal& t);

// A run of printable bytes taken from the ring, as capture_byte would take them one by one,
// except that a full disk is only noted: the run's own screen work is under way.
void capture_run(core::Terminal& t, std::span<const std::uint8_t> bytes);
// The ring is empty and no key waits: the records on their way go to the disk, and a full disk
// met by them or by a run ends the capture with its message. True when it did.
bool capture_pause(core::Terminal& t);

} // namespace nelmo::transfer
