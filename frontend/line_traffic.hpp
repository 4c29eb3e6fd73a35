// The last bytes that went over the line, both ways, for the hex monitor: lines of up to 16
// bytes, each run of one direction starting a line of its own with its time, and a new run
// after a quiet gap. A ring of fixed size, reserved at the first line and filled without
// allocation; its pages are touched only as lines arrive, so a terminal that never shows the
// monitor pays little for it, and one that saw no traffic nothing.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::frontend {

enum class Direction : std::uint8_t { received, sent };

struct TrafficLine {
    static constexpr std::size_t width = 16;
    platform::TimePoint time{};
    Direction direction = Direction::received;
    bool run_start = true;
    std::uint8_t count = 0;
    std::array<std::uint8_t, width> bytes{};
};

class LineTraffic {
  public:
    static constexpr std::size_t kept_lines = 4096;
    static constexpr platform::Duration quiet_gap = std::chrono::milliseconds(100);

    void add(Direction direction, std::span<const std::uint8_t> bytes, platform::TimePoint now);
    // Lines held, oldest first: line(0) is the oldest.
    std::size_t size() const { return count_; }
    const TrafficLine& line(std::size_t index) const;
    // Lines are also numbered from the first one ever: end() is one past the newest, and
    // numbered(n) for n from end() - size() on is the line of that number.
    std::uint64_t end() const { return started_; }
    const TrafficLine& numbered(std::uint64_t number) const {
        return line(static_cast<std::size_t>(number - (started_ - count_)));
    }
    // Changes with every byte added.
    std::uint64_t generation() const { return generation_; }

  private:
    TrafficLine& start_line(Direction direction, bool run_start, platform::TimePoint now);

    std::vector<TrafficLine> lines_; // grows to kept_lines, then line n sits at n % kept_lines
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    std::uint64_t started_ = 0;
    platform::TimePoint last_{};
    std::uint64_t generation_ = 0;
};

// A line as the monitor shows it, 80 columns: `mark` (12 columns, the time on a run's first
// line), RX or TX, the bytes in hex and the printable ones as ASCII ('.' for the others).
std::string traffic_text(const TrafficLine& line, std::string_view mark);

} // namespace nelmo::frontend
