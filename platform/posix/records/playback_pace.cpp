#include "platform/posix/records/playback_pace.hpp"

#include <algorithm>
#include <cmath>

namespace nelmo::platform::posix {

namespace {

constexpr double longest_wait = 1e18; // nanoseconds: about 31 years

} // namespace

PlaybackPace::PlaybackPace(std::vector<TimedPiece> pieces, double speed)
    : pieces_(std::move(pieces)), speed_(speed) {}

void PlaybackPace::start(TimePoint now) {
    started_ = true;
    paused_ = false;
    anchor_position_ = Duration{};
    anchor_time_ = now;
}

void PlaybackPace::pause(TimePoint now) {
    if (paused_ || !started_) return;
    anchor_position_ = position(now);
    paused_ = true;
}

void PlaybackPace::resume(TimePoint now) {
    if (!paused_) return;
    anchor_time_ = now;
    paused_ = false;
}

std::uint64_t PlaybackPace::take_due(TimePoint now) {
    std::uint64_t bytes = 0;
    if (!started_ || paused_) return bytes;
    while (next_ < pieces_.size() && due_at(pieces_[next_]) <= now)
        bytes += pieces_[next_++].bytes;
    return bytes;
}

std::optional<TimePoint> PlaybackPace::next_due() const {
    if (!started_ || paused_ || all_due()) return std::nullopt;
    return due_at(pieces_[next_]);
}

Duration PlaybackPace::position(TimePoint now) const {
    if (!started_ || paused_) return anchor_position_;
    const double moved = static_cast<double>((now - anchor_time_).count()) * speed_;
    return anchor_position_ + Duration(static_cast<Duration::rep>(moved));
}

// The wall time a piece comes due, rounded up: a wait that ends then finds it due. A piece the
// session had reached before the anchor is due at once; a wait of years in a timing file is
// kept within what the clock can hold.
TimePoint PlaybackPace::due_at(const TimedPiece& piece) const {
    if (piece.at <= anchor_position_) return anchor_time_;
    const double wait =
        std::ceil(static_cast<double>((piece.at - anchor_position_).count()) / speed_);
    return anchor_time_ + Duration(static_cast<Duration::rep>(std::min(wait, longest_wait)));
}

} // namespace nelmo::platform::posix
