// The system's buffered line input, as the file dialogs read names and answers.
#pragma once

#include <cstddef>
#include <string>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::screen {

// Reads up to `max_count` - 1 characters and the Enter that ends them, echoed at the cursor by
// console output. Backspace takes the last character back; a key with no place in the line
// (beyond the room left, a control character, an extended key) beeps. Ctrl-C ends the
// program. Returns the text typed, without the CR.
std::string read_line(core::Terminal& t, std::size_t max_count);

} // namespace nelmo::screen
