// The choice between the two kinds of host on the command line: --host linux (UTF-8, colours,
// the keys as xterm sends them) or --host vt102 (the VT102 on a 7-bit line), and each part on
// its own. The built-in shell line is a host of today; every line the user names is a VT102
// unless a part or the preset is asked for.
#pragma once

#include "core/host_preset.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace nelmo::app {

struct HostChoice {
    std::optional<bool> todays;     // --host
    std::optional<bool> utf8;       // --charset
    std::optional<bool> colour;     // --colour, --no-colour
    std::optional<bool> xterm_keys; // --keys

    // The parts asked for, over the kind of host asked for or, without one, the line's own.
    core::HostPreset resolve(bool built_in_shell) const;
};

// The values of --host, --charset and --keys; an error text, empty when the value was good.
std::string choose_host(HostChoice& choice, std::string_view value);
std::string choose_charset(HostChoice& choice, std::string_view value);
std::string choose_keys(HostChoice& choice, std::string_view value);

// One line naming the preset in force, for --help and the notice screen.
std::string host_summary(const core::HostPreset& host);

} // namespace nelmo::app
