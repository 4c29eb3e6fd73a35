// The kinds of LINE a port takes, each made in a file of its own: the text after the kind's
// prefix gives the line, or nothing when it is not a valid LINE of that kind.
#pragma once

#include "platform/posix/posix_line.hpp"

#include <optional>
#include <string_view>

namespace nelmo::platform::posix {

// A serial device, by its path.
std::optional<LineOption> device_line(std::string_view path);
// exec:COMMAND, run by /bin/sh on a pseudo-terminal.
std::optional<LineOption> program_line(std::string_view command);
// The user's shell on a pseudo-terminal, when no option sets COM1.
LineOption shell_line(std::string_view shell);

} // namespace nelmo::platform::posix
