// The options of the terminal, as the command line (and the configuration file) give them:
// which lines the ports carry, the printer, the display, drive letters, the settings.
#pragma once

#include "app/host_choice.hpp"
#include "core/host_preset.hpp"
#include "platform/posix/posix_platform.hpp"

#include <optional>
#include <span>
#include <string>

namespace nelmo::app {

struct Options {
    platform::posix::PosixOptions platform;
    HostChoice host_choice;
    std::optional<platform::posix::LineFormat> format; // --format as given
    core::HostPreset host;                             // resolved once the line of COM1 is known
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error; // one line, without the program name
};

// `shell` is $SHELL (may be null): the program of COM1 when no option sets it.
ParsedOptions parse_options(std::span<char*> args, const char* shell);

} // namespace nelmo::app
