// The kinds of LINE a port takes, each made in a file of its own: the text after the kind's
// prefix gives the line, or nothing when it is not a valid LINE of that kind.
#pragma once

#include "platform/posix/lines/posix_line.hpp"

#include <optional>
#include <string_view>

namespace nelmo::platform::posix {

// A serial device, by its path.
std::optional<LineOption> device_line(std::string_view path);
// exec:COMMAND, run by /bin/sh on a pseudo-terminal.
std::optional<LineOption> program_line(std::string_view command);
// The user's shell on a pseudo-terminal, when no option sets COM1.
LineOption shell_line(std::string_view shell);
// tcp:HOST:PORT, a raw TCP connection.
std::optional<LineOption> tcp_line(std::string_view address);
// telnet:HOST:PORT, a host by telnet.
std::optional<LineOption> telnet_line(std::string_view address);
// rfc2217:HOST:PORT, a far serial port by telnet with the COM-PORT-OPTION.
std::optional<LineOption> rfc2217_line(std::string_view address);

} // namespace nelmo::platform::posix
