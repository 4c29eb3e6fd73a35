// The help of the session, opened by the command prefix and ? or h: the keys after the prefix,
// the local command keys, the state of the line in use, and the status row (which a terminal
// of 24 rows does not show), over the terminal's rows. Any key closes it; it sends nothing.
#pragma once

#include "platform/posix/lines/posix_line.hpp"
#include "platform/video_memory.hpp"

#include <string>
#include <vector>

namespace nelmo::frontend {

using platform::posix::LineReport;

// The line the terminal uses, as the help shows it.
struct LineView {
    int port = 0;     // 0 for COM1
    std::string name; // the LINE as given
    std::string kind; // "serial device", "program", ...
    LineReport report;
};

// The kind of a LINE by its prefix.
std::string line_kind(std::string_view line);

// The rows that describe the line: where it goes, its settings and its modem lines.
std::vector<std::string> line_state_text(const LineView& line);

// The help over the terminal's rows 0-23; row 24 is `bottom_row`, the status row as it stands.
void compose_help(const platform::Row& bottom_row, const LineView& line,
                  platform::PageCells& frame);

} // namespace nelmo::frontend
