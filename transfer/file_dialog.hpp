// The line input of the file commands: what the user types also goes to the printer under
// auto print, since the system's echo does not pass through the terminal's output. And the
// answer to a host whose requested transfer ends unfinished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

inline constexpr std::size_t name_line = 66;  // 65 characters and the CR
inline constexpr std::size_t answer_line = 2; // one character and the CR

// read_line, then the typed characters and a CR to the printer copy and an LF shown.
std::string read_dialog_line(core::Terminal& t, std::size_t max_count);

// A transfer the host asked for (`host_requested` set) that ends unfinished: the request is
// spent and the host gets EM.
void send_host_request_off(core::Terminal& t, std::uint8_t& host_requested);

} // namespace nelmo::transfer
