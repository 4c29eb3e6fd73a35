// Connects the hooks through which the layers below the roof reach it.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::terminal {

void connect_hooks(core::Terminal& t);

} // namespace nelmo::terminal
