// What the shell completions offer, read from the option table and the system, so that the
// scripts in completions/ never list an option, a value or a kind of LINE of their own. Their
// output is tab-separated, one candidate a line, "-" for an empty field.
#pragma once

#include "app/config_file.hpp"
#include "platform/posix/lines/serial_ports.hpp"

#include <span>
#include <string>

namespace nelmo::app {

// A line per option: its forms ("-b --baud"), the name of its value ("-" for a switch), the
// kind of value (none, line, number, file, directory, word), the values offered ("-" for
// none), how it may be given (once, repeats, or alone: it ends the program, like --help),
// and the start of its help.
std::string option_completions();

// A line per word a LINE may be: its kind (form, profile, device, identity), the word, and
// what it is ("-" when nothing is known). A USB identity is offered only when exactly one
// device has it, as only then does it name a device.
std::string line_completions(std::span<const platform::posix::SerialDevice> devices,
                             const ConfigFile& config);

} // namespace nelmo::app
