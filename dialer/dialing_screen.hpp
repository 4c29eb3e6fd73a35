// The dialing screen's layout and the hang-up wait, shared with its tests.
#pragma once

#include "core/main_loop.hpp"
#include "platform/platform.hpp"

namespace nelmo::dialer {

using namespace std::chrono_literals;

inline constexpr int first_entry_row = 12;
inline constexpr int last_entry_row = 21;
inline constexpr int last_edited_column = 69;
inline constexpr int phone_column = 20;
// The first column after the "ATDT" of a phone number.
inline constexpr int dial_digits_column = 24;
inline constexpr int screen_message_row = platform::status_row;
// The modem's escape guard time wants silence after "+++" before the next command.
inline constexpr platform::Duration hang_up_wait = 3500ms;

} // namespace nelmo::dialer
