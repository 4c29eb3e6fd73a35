// When the screen is painted: while bytes from the line keep coming (a chunk within the paint
// interval of the one before, and the last one within the interval) at most once an interval;
// any other change at once. Times are the caller's, all on one clock.
#pragma once

#include "platform/time_point.hpp"

#include <algorithm>
#include <chrono>

namespace nelmo::platform::posix {

class PaintPacing {
  public:
    static constexpr Duration interval = std::chrono::microseconds(16667); // 60 paints a second

    void chunk_received(TimePoint now) {
        flowing_ = now - last_chunk_ < interval;
        last_chunk_ = now;
    }
    void painted(TimePoint now) { last_paint_ = now; }
    bool interval_passed(TimePoint now) const { return now - last_paint_ >= interval; }

    // The moment a change waiting at `now` is painted: `now` itself unless the flow holds it,
    // else the end of the interval since the last paint or since the last chunk, whichever
    // comes first. A wait whose deadline is this never outlasts a held paint, however late it
    // looks after the paint was held.
    TimePoint paint_due(TimePoint now) const {
        if (!flowing_) return now;
        return std::max(now, std::min(last_paint_, last_chunk_) + interval);
    }

  private:
    TimePoint last_paint_{};
    TimePoint last_chunk_{};
    bool flowing_ = false;
};

} // namespace nelmo::platform::posix
