// What the lines are made with, from the command line: the speed and format a device is
// pinned to and what the programs on exec: lines are given.
#pragma once

#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/modem_control.hpp"

#include <optional>
#include <string>

namespace nelmo::platform::posix {

struct LineOptions {
    long baud = 0;                    // pins the speed of device lines
    std::optional<LineFormat> format; // pins their data bits, parity and stop bits
    ModemSettings modem;              // DTR, RTS and flow control of device and rfc2217: lines
    std::string system_root = "/";    // below it sysfs and /dev; another only in tests
    bool wait_for_device = false;     // a device line not there at the start is waited for
    std::string terminfo_dir;         // the nelmo description's directory; empty when not found
    std::string term;                 // TERM of the programs on exec: lines
    bool utf8 = false;                // the programs on exec: lines get a UTF-8 character set
};

} // namespace nelmo::platform::posix
