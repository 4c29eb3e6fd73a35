// Reading a timing file of util-linux `script`: the classic lines "SECONDS BYTES", or the
// advanced ones "O SECONDS BYTES" among input, signal and header lines, whose delays count
// towards the next output. A log with a timing file opens with a header line, skipped here as
// scriptreplay skips it.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform::posix {

struct TimedPiece {
    Duration at{}; // since the start of the session
    std::size_t bytes = 0;
};

struct Timing {
    std::vector<TimedPiece> pieces;
    std::string error; // what is wrong, with the line, when reading failed
};

// The pieces of a timing file's text.
Timing read_timing(std::string_view text);

// The bytes of the log (after its header line) received by `moment`.
std::uint64_t bytes_by(const std::vector<TimedPiece>& pieces, Duration moment);

} // namespace nelmo::platform::posix
