// The lines that scrolled off the top of the terminal screen, newest last: a ring of fixed
// rows reserved once, so keeping a line costs a copy and no allocation. Lines are numbered
// from the first one ever kept, so a reader can hold on to a line while newer ones arrive
// and tell when the ring has dropped it.
#pragma once

#include "platform/time_point.hpp"
#include "platform/video_memory.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nelmo::platform {

class History {
  public:
    // Keeps at most `limit` lines (0: none); what was kept is dropped.
    void set_limit(std::size_t limit);
    std::size_t limit() const { return limit_; }

    // `completed`: when the line feed left the line, none when not known.
    void keep(const Row& row, std::optional<TimePoint> completed = std::nullopt);
    // With the characters the host sent for its cells where they show them only in part: kept
    // beside the line (room for them is taken once, at the first line that has any).
    void keep(const Row& row, const OriginalRow& originals,
              std::optional<TimePoint> completed = std::nullopt);

    // From now on only the next `spared` lines are kept (the lines on the screen when a
    // transfer starts); the lines after them are counted instead, so that the terminal's own
    // lines of a long transfer do not push the session out of the history.
    void leave_out_after(std::size_t spared);
    // Keeps every line again; how many were left out.
    std::uint64_t keep_again();

    std::size_t size() const { return rows_.size(); }
    // The number one past the newest line: how many lines were ever kept.
    std::uint64_t end() const { return kept_; }
    // The number of the oldest line still held.
    std::uint64_t oldest() const { return kept_ - rows_.size(); }
    bool holds(std::uint64_t number) const { return number >= oldest() && number < kept_; }
    // The line of that number; it must be held.
    const Row& line(std::uint64_t number) const {
        return rows_[static_cast<std::size_t>(number % limit_)];
    }
    // The character a cell of a held line stands for.
    char32_t character(std::uint64_t number, int column) const;
    // When the line of that number was completed, if known; it must be held.
    std::optional<TimePoint> completed_at(std::uint64_t number) const {
        return times_[static_cast<std::size_t>(number % limit_)];
    }

  private:
    std::vector<Row> rows_;              // line n sits at n % limit_
    std::vector<OriginalRow> originals_; // beside rows_ once a line had any; else empty
    std::vector<std::optional<TimePoint>> times_;
    std::size_t limit_ = 0;
    std::uint64_t kept_ = 0;
    bool leaving_out_ = false;
    std::size_t spared_ = 0;
    std::uint64_t left_out_ = 0;
};

} // namespace nelmo::platform
