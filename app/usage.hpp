#pragma once

#include <string>
#include <string_view>

namespace nelmo::app {

// The text of --help: the options from their rows, the lines, the keys, and the directory
// the settings files are kept in.
std::string usage_text(std::string_view settings_place);

} // namespace nelmo::app
