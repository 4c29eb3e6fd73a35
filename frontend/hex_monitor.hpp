// The hex monitor: the last bytes over the line in both directions, in hex and ASCII, drawn by
// the frontend over the terminal's rows while the emulator goes on behind it; the newest at
// the bottom, older ones a page or a line back. Opened and left by its key; Esc and q leave.
#pragma once

#include "frontend/frame_room.hpp"
#include "frontend/line_traffic.hpp"
#include "frontend/time_mark.hpp"
#include "platform/posix/keys/key_decoder.hpp"

#include <functional>
#include <span>
#include <string>

namespace nelmo::frontend {

class HexMonitor final : public platform::posix::KeyDiversion {
  public:
    static constexpr int rows = platform::screen_rows - 1; // the status row stays below
    // The text marking a run's first line: its time.
    using Mark = std::function<std::string(platform::TimePoint)>;

    // Keys it does not take while closed go on to `next` (may be null).
    HexMonitor(const LineTraffic& traffic, const platform::VideoMemory& video,
               platform::posix::KeyDiversion* next, Mark mark);

    bool take(platform::Key key) override;
    bool is_open() const { return open_; }
    // The picture while open: the lines over rows 0-23, the status row with the view's field.
    const platform::PageCells& frame();
    // Changes with the picture: while open, with every byte over the line too.
    std::uint64_t generation() const {
        return open_ ? generation_ + traffic_.generation() : generation_;
    }

  private:
    void scroll_back(std::int64_t lines);

    const LineTraffic& traffic_;
    const platform::VideoMemory& video_;
    platform::posix::KeyDiversion* next_;
    Mark mark_;
    bool open_ = false;
    std::size_t back_ = 0; // lines back from the newest
    std::uint64_t generation_ = 0;
    FrameRoom frame_;
};

// One line of the key list that `--help` shows.
std::span<const platform::posix::PrefixHelp> hex_monitor_help();

} // namespace nelmo::frontend
