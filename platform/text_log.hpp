// The session as text: each line of the terminal screen that a line feed completed, once it
// leaves the top of the whole screen (as the history keeps it) or is still on the screen at
// the end, as UTF-8 from the screen's CP437 glyphs, after the time the line feed left it.
// Full-screen programs draw in place and scroll regions, so their screens do not appear.
#pragma once

#include "platform/time_point.hpp"
#include "platform/video_memory.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nelmo::platform {

enum class TimestampFormat : std::uint8_t {
    iso,   // 2027-01-02T08:30:01.123
    time,  // 08:30:01.123
    delta, // +1.250, the seconds since the line before
};

std::optional<TimestampFormat> timestamp_format(std::string_view name);

class TextLog final : public LineObserver {
  public:
    // The moment on the wall clock, in local time, of a moment of the platform's clock.
    using Wall = std::function<std::chrono::sys_time<std::chrono::milliseconds>(TimePoint)>;
    using Write = std::function<void(std::string_view)>;

    TextLog(TimestampFormat format, Wall wall, Write write)
        : format_(format), wall_(std::move(wall)), write_(std::move(write)) {}

    void line_left(const Row& row, TimePoint completed) override;
    // Writes the completed rows still on the terminal screen, top to bottom.
    void finish(const VideoMemory& video);

  private:
    std::string stamp(TimePoint at);

    TimestampFormat format_;
    Wall wall_;
    Write write_;
    std::optional<TimePoint> last_;
};

// "[STAMP] text": a row as UTF-8 without its trailing blanks, after its stamp.
std::string text_line(std::string_view stamp, const Row& row);
// 08:30:01.123, or with the date, 2027-01-02T08:30:01.123.
std::string wall_stamp(std::chrono::sys_time<std::chrono::milliseconds> at, bool with_date);

} // namespace nelmo::platform
