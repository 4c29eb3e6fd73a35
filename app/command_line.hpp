// The command line read against the option rows: GNU style, --name VALUE or --name=VALUE with
// unambiguous prefixes of names, -x VALUE or -xVALUE with short forms grouped (-qb 9600), and
// one LINE (or profile) without an option, after "--" even when it starts with '-'.
#pragma once

#include "app/option_table.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nelmo::app {

// One option as given: its row, its value, and where it was given, for messages.
struct Setting {
    const OptionRow* row = nullptr;
    std::string value{};
    bool on = true;       // false: a switch turned off
    std::string origin{}; // empty on the command line
};

struct CommandLine {
    std::vector<Setting> settings;
    std::optional<std::string> operand; // the argument without an option
    std::string error;                  // one line; empty when the command line is good
};

CommandLine read_command_line(std::span<char* const> args);

} // namespace nelmo::app
