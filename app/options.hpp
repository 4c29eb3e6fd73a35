// The command line of the terminal: which lines the ports carry, the printer, the display,
// drive letters. GNU style: --name VALUE or --name=VALUE, unambiguous prefixes accepted.
#pragma once

#include "app/host_choice.hpp"
#include "core/host_preset.hpp"
#include "platform/posix/posix_platform.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::app {

struct Options {
    platform::posix::PosixOptions platform;
    HostChoice host_choice;
    core::HostPreset host; // resolved once the line of COM1 is known
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error; // one line, without the program name
};

// `shell` is $SHELL (may be null): the program of COM1 when no option sets it.
ParsedOptions parse_options(std::span<char*> args, const char* shell);
std::string usage_text();

} // namespace nelmo::app
