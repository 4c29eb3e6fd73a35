// The exit statuses of nelmo, one home for the app and its tests: 0 when the user quits, 1 when
// the start is refused, 2 for bad options or input, 128 and the number of the signal that
// ended it.
#pragma once

#include <string_view>

namespace nelmo::app {

inline constexpr int exit_ended = 0;
// A settings file that cannot be read or created or is of an old version, a port without a
// line, a device or printer that cannot be opened: the reason is printed as the program ends.
inline constexpr int exit_refused = 1;
inline constexpr int exit_bad_usage = 2;
inline constexpr int exit_signal_base = 128;

// "nelmo: ERROR" on standard error, with a pointer to --help after bad options; returns
// `status`.
int refuse(std::string_view error, int status);
// The same without the pointer: for a message that says all (a bad configuration file).
int refuse_without_hint(std::string_view error, int status);

} // namespace nelmo::app
