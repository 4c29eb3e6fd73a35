// Unambiguous key reports from the user's terminal. At start the kitty keyboard protocol's
// progressive enhancement is pushed with its first flag (disambiguate: Esc, and keys with
// Ctrl or Alt, come as CSI code ; modifiers u) and xterm's modifyOtherKeys is set to level 2
// (keys with modifiers as CSI 27 ; modifiers ; code ~; tmux's extended keys follow it); then
// both are queried. Terminals that know neither ignore all four. Every way out switches them
// off again, before the alternate screen is left, whose own kitty stack the push went on.
#pragma once

#include <string_view>

namespace nelmo::platform::posix {

inline constexpr std::string_view key_reports_on = "\033[>1u\033[>4;2m\033[?u\033[?4m";
inline constexpr std::string_view key_reports_off = "\033[<u\033[>4m";

} // namespace nelmo::platform::posix
