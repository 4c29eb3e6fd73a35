// The dialing screen's layout, shared with its tests.
#pragma once

#include "platform/screen_geometry.hpp"

namespace nelmo::dialer {

inline constexpr int first_entry_row = 12;
inline constexpr int last_entry_row = 21;
inline constexpr int last_edited_column = 69;
inline constexpr int phone_column = 20;
// The first column after the "ATDT" of a phone number.
inline constexpr int dial_digits_column = 24;
inline constexpr int screen_message_row = platform::status_row;

} // namespace nelmo::dialer
