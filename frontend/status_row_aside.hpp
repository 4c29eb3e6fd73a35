// A user's terminal of 24 rows shows the terminal's 24 lines and no status row: the status row
// steps aside, and stands over the last line for a moment when what it shows changes (the
// clock's ticking apart), for as long as the cursor is on it (a prompt typed there), and for
// as long as a notice stands over it.
#pragma once

#include "platform/platform.hpp"
#include "platform/video_memory.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace nelmo::frontend {

using platform::CursorPosition;
using platform::PageCells;
using platform::Row;
using platform::TimePoint;

// Whether the picture has a notice over its status row, which is to be read whole.
enum class StatusNotice : std::uint8_t { none, standing };

class StatusRowAside {
  public:
    static constexpr platform::Duration shown_for = std::chrono::seconds(2);

    // Fits the picture into the terminal's 24 rows: `fitted` is `picture` with the status row
    // over the last line while it is shown. Returns where the cursor stands on those rows.
    CursorPosition fit(const PageCells& picture, CursorPosition cursor, StatusNotice notice,
                       TimePoint now, PageCells& fitted);
    bool status_shown() const { return shown_; }
    // When the status row's moment ends, for a wait to wake then.
    std::optional<TimePoint> ends() const { return until_; }
    // The moment is over: the picture is to be fitted and painted again.
    bool due(TimePoint now) const { return until_ && now >= *until_; }
    // The next picture's status row counts as changed (the terminal was resized).
    void forget() { known_ = false; }

  private:
    bool changed(const Row& status) const;

    Row last_status_{};
    bool known_ = false;
    bool shown_ = false;
    std::optional<TimePoint> until_;
};

} // namespace nelmo::frontend
