/*
 * Turns the program's arguments into a CommandLine: settings in the order given, at most one
 * operand, and an error text. The loop hands options to two readers, which share its index and
 * move it on when a value sits in the next argument. Names are looked up in the option table,
 * while values are stored as text and not checked here. The first error ends the reading, so a
 * caller has to look at `error` before it uses the rest.
 */
#include "app/command_line.hpp"

namespace nelmo::app {

namespace {

// Reads the long option at args[i], and its value from the next argument when it takes one.
std::string read_long(std::span<char* const> args, std::size_t& i, CommandLine& line) {
    const std::string_view arg(args[i]);
    const std::string_view body = arg.substr(2);
    const auto equals = body.find('=');
    bool ambiguous = false;
    // Without '=' `equals` is npos and the whole body is the name; `--=x` has an empty name, which
    // finds no row.
    const OptionRow* row = find_long_option(body.substr(0, equals), ambiguous);
    if (row == nullptr) {
        return std::string(ambiguous ? "ambiguous" : "unrecognized") + " option '" +
               std::string(arg) + "'";
    }
    const std::string shown = "--" + std::string(row->name);
    std::string_view value;
    if (equals != std::string_view::npos) {
        if (!row->takes_value()) return "option '" + shown + "' doesn't allow an argument";
        // `--log=` gives an empty value here, not a missing one.
        value = body.substr(equals + 1);
    } else if (row->takes_value()) {
        if (i + 1 >= args.size()) return "option '" + shown + "' requires an argument";
        // The next argument is taken whatever it looks like: in `--log --quiet` the value is
        // `--quiet`.
        value = args[++i];
    }
    line.settings.push_back({row, std::string(value)});
    return {};
}

// Reads the short options grouped in args[i]; one that takes a value takes the rest of the
// argument, or the next argument.
std::string read_short(std::span<char* const> args, std::size_t& i, CommandLine& line) {
    const std::string_view arg(args[i]);
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const OptionRow* row = find_short_option(arg[at]);
        if (row == nullptr) return "invalid option -- '" + std::string(1, arg[at]) + "'";
        if (!row->takes_value()) {
            line.settings.push_back({row, {}});
            continue;
        }
        // In `-qb9600` q is stored first, then b takes `9600` and ends the group.
        if (at + 1 < arg.size()) {
            line.settings.push_back({row, std::string(arg.substr(at + 1))});
        } else if (i + 1 < args.size()) {
            line.settings.push_back({row, std::string(args[++i])});
        } else {
            return "option requires an argument -- '" + std::string(1, arg[at]) + "'";
        }
        return {};
    }
    return {};
}

} // namespace

CommandLine read_command_line(std::span<char* const> args) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size() && line.error.empty(); ++i) {
        const std::string_view arg(args[i]);
        if (!options_ended && arg == "--") {
            options_ended = true;
        } else if (!options_ended && arg.starts_with("--")) {
            line.error = read_long(args, i, line);
        } else if (!options_ended && arg.size() > 1 && arg.starts_with('-')) {
            // A lone `-` is too short to come here and becomes the operand.
            line.error = read_short(args, i, line);
        } else if (line.operand) {
            line.error = "unexpected argument '" + std::string(arg) + "'";
        } else {
            line.operand = std::string(arg);
        }
    }
    return line;
}

} // namespace nelmo::app
