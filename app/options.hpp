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
    // A recorded session played on COM1: its log, its timing file and the speed.
    std::string play;
    std::string timing;
    std::optional<double> speed;
    bool list = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;    // one line, without the program name
    bool in_file = false; // the error is the configuration file's, named in it
};

struct ConfigFile;

// `shell` is $SHELL (may be null): the program of COM1 when no option sets it. The options of
// `config` come first: its defaults, then the profile that the argument without an option
// names (otherwise that argument is COM1's LINE), then the command line, whose options win.
ParsedOptions parse_options(std::span<char*> args, const char* shell, const ConfigFile& config);

} // namespace nelmo::app
