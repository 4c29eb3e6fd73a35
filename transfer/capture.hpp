// Capture to disk, started by the receive dialog once the receive file is created.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// CaptureBuffer empty, capture running from the next line start, RCV shown.
void start_capture(core::Terminal& t);

} // namespace nelmo::transfer
