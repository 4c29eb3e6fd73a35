// SET UP: the command as a whole, the services both screens share, and SET UP A.
#pragma once

#include "core/setup_state.hpp"
#include "platform/platform.hpp"

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

void run_setup(core::Terminal& t);

} // namespace nelmo::setup
