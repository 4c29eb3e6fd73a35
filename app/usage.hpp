#pragma once

#include <string>

namespace nelmo::app {

// The text of --help: the options from their rows, the lines, the keys.
std::string usage_text();

} // namespace nelmo::app
