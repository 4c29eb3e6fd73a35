// The Ctrl-C handling of the local key readers and the critical-error prompt.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>

namespace nelmo::core {

struct Terminal;

platform::CriticalAnswer critical_error_handler(Terminal& t, std::uint8_t error_class);

} // namespace nelmo::core
