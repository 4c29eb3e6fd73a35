// Where a recorded session stands as it is played back: the moment of the session reached
// moves with the clock, scaled by the speed, while it plays and holds while it is paused; a
// piece of the log comes due once that moment reaches the time it was received.
#pragma once

#include "platform/posix/records/timing_file.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace nelmo::platform::posix {

class PlaybackPace {
  public:
    // `speed` above 0: 2 plays twice as fast as the session went.
    PlaybackPace(std::vector<TimedPiece> pieces, double speed);

    // The session's moment 0 is `now`; until then nothing comes due.
    void start(TimePoint now);
    bool started() const { return started_; }
    void pause(TimePoint now);
    void resume(TimePoint now);
    bool paused() const { return paused_; }
    // The bytes of the pieces that came due by `now` since the last call.
    std::uint64_t take_due(TimePoint now);
    // When the next piece comes due; none before the start, while paused, or once all have.
    std::optional<TimePoint> next_due() const;
    bool all_due() const { return next_ == pieces_.size(); }
    // The moment of the session reached at `now`, and the time of its last piece.
    Duration position(TimePoint now) const;
    Duration length() const { return pieces_.empty() ? Duration{} : pieces_.back().at; }

  private:
    TimePoint due_at(const TimedPiece& piece) const;

    std::vector<TimedPiece> pieces_;
    double speed_;
    std::size_t next_ = 0; // the first piece not yet due
    bool started_ = false;
    bool paused_ = false;
    // The moment of the session at `anchor_time_`, from which the clock moves it on.
    Duration anchor_position_{};
    TimePoint anchor_time_{};
};

} // namespace nelmo::platform::posix
