// A line of the frontend's own over the status row for a few seconds: what the user must hear
// of that the terminal's screen has no place for (a session log that stopped writing). It is
// painted over the picture and never written into the video memory.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nelmo::frontend {

class Notice {
  public:
    static constexpr platform::Duration shown_for = std::chrono::seconds(6);

    void show(std::string_view text, platform::TimePoint now);
    // A notice that stands until another replaces it; an empty text takes it away.
    void stand(std::string_view text);
    // Ends the notice once its time is up; true while it stands.
    bool showing(platform::TimePoint now);
    // When the notice goes, for a wait to wake then.
    std::optional<platform::TimePoint> ends() const;
    // Writes the notice over the status row of `frame`.
    void put_over(platform::PageCells& frame) const;
    // Changes when the notice comes or goes.
    std::uint64_t generation() const { return generation_; }

  private:
    std::string text_;
    std::optional<platform::TimePoint> until_;
    std::uint64_t generation_ = 0;
};

} // namespace nelmo::frontend
