// The time of day of a moment on the platform's steady clock, as the frontend's views show it.
#pragma once

#include "platform/time_point.hpp"

#include <string>

namespace nelmo::frontend {

// HH:MM:SS.mmm in local time.
std::string time_of_day_mark(platform::TimePoint at);

} // namespace nelmo::frontend
