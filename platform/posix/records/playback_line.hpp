// A recorded session played back as the line of COM1: the session log (its header line skipped)
// reaches the terminal through a pipe, each piece when its time in the timing file comes,
// scaled by the speed. The user's keys drive it: any key pauses and plays on, q leaves.
#pragma once

#include "platform/posix/lines/posix_line.hpp"

#include <functional>
#include <string>

namespace nelmo::platform::posix {

struct PlaybackSource {
    std::string log;
    std::string timing;
    double speed = 1.0; // above 0: 2 plays twice as fast as the session went
    // The time keys come at; the steady clock when empty.
    std::function<TimePoint()> clock;
};

LineOption playback_line(PlaybackSource source);

} // namespace nelmo::platform::posix
