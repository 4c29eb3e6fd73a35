// The real machine's clock, for the platform's time and the deadlines of its lines, printer and
// files.
#pragma once

#include "platform/platform.hpp"

#include <algorithm>
#include <chrono>

namespace nelmo::platform::posix {

inline TimePoint steady_now() {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

// What is left until `deadline` in whole milliseconds, as poll takes it; 0 once it has passed.
inline int milliseconds_until(TimePoint deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

} // namespace nelmo::platform::posix
