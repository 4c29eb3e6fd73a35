// The strings a host of today sends for an xterm: OSC (ESC ], window titles, colour and
// clipboard requests), DCS (ESC P), APC (ESC _) and PM (ESC ^). With UTF-8 from the host they
// are read to their end and dropped, as an xterm that ignores them would; for a VT102 host
// they stay ESC sequences with an unassigned final, and what follows is text.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

// The ANSI EscFinalTable handler of the finals P, ], ^ and _.
void host_string(core::Terminal& t, std::uint8_t code);

} // namespace nelmo::emulation
