// The platform's time: a moment on its steady clock and a span of it.
#pragma once

#include <chrono>

namespace nelmo::platform {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

} // namespace nelmo::platform
