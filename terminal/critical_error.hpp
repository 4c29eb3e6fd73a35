// The critical-error prompt the file services call through the terminal's hook.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::terminal {

// Asks "Abort, Retry, Ignore? " until one of the six answer letters is typed.
platform::CriticalAnswer critical_error_handler(core::Terminal& t, std::uint8_t error_class);

} // namespace nelmo::terminal
