// Every option of the terminal, one row each. The command line, --help and the shell
// completions are read from these rows, so an option added here is known to all of them: add
// a row (and the function that sets it) and nothing else.
#pragma once

#include "app/options.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::app {

// What an option's value is, for the shell's completion of it.
enum class ValueKind : std::uint8_t { none, line, number, file, directory, word };

struct OptionRow {
    std::string_view name{};       // the long form, without "--"
    std::string_view also{};       // a second spelling of it (--color for --colour)
    char letter = '\0';            // the short form, '\0' for none
    std::string_view value_name{}; // "N", "LINE"; empty for a switch, which takes no value
    // Sets the option from its value (empty for a switch); an error text, empty when good.
    std::string (*apply)(Options& options, std::string_view value) = nullptr;
    std::string_view help{}; // one paragraph; --help wraps it
    ValueKind kind = ValueKind::none;
    std::string_view choices{};     // the values the shell offers, separated by blanks
    bool repeats = false;           // every use counts (--drive); otherwise the last one does
    bool command_line_only = false; // --help, --version
    bool takes_value() const { return !value_name.empty(); }
};

std::span<const OptionRow> option_rows();

// The row of a long option, named exactly or by an unambiguous prefix; `ambiguous` says why
// there is none when a prefix fits several.
const OptionRow* find_long_option(std::string_view name, bool& ambiguous);
const OptionRow* find_short_option(char letter);
// The row that a LINE given without an option sets: COM1's.
const OptionRow& line_option();

// The kinds of LINE, by the prefix that names them; the last, without one, is a device.
struct LineForm {
    std::string_view prefix;
    std::optional<platform::posix::LineOption> (*make)(std::string_view rest);
};
std::span<const LineForm> line_forms();

} // namespace nelmo::app
