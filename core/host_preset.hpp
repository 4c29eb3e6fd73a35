// What the host expects beyond a VT102 on a 7-bit line, chosen on the command line and kept
// across restarts: UTF-8 text (with the strings an xterm takes swallowed), colours on the PC
// attribute, and the PC's keys as xterm sends them. All off is the VT102 exactly.
#pragma once

namespace nelmo::core {

struct HostPreset {
    bool utf8 = false;
    bool colour = false;
    bool xterm_keys = false;
    friend bool operator==(const HostPreset&, const HostPreset&) = default;
};

// Everything on: a Linux board, a router, the user's own shell.
inline constexpr HostPreset todays_host{true, true, true};

} // namespace nelmo::core
