// The line input of the file commands: what the user types also goes to the printer under
// auto print, since the system's echo does not pass through the terminal's output.
#pragma once

#include <cstddef>
#include <string>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

inline constexpr std::size_t name_line = 66;  // 65 characters and the CR
inline constexpr std::size_t answer_line = 2; // one character and the CR

// read_line, then the typed characters and a CR to the printer copy and an LF shown.
std::string read_dialog_line(core::Terminal& t, std::size_t max_count);

} // namespace nelmo::transfer
