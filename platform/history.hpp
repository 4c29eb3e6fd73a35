// The lines that scrolled off the top of the terminal screen, newest last. Each line is kept as
// a short record in a ring of bytes: its codes up to the last one that is not a blank, its
// attributes as runs, the time it was completed and the characters the host sent for the cells
// that show them only in part. The ring grows as the lines need it, never more than a sixteenth
// over what they hold, and is reused once the limit is reached. Lines are numbered from the
// first one ever kept, so a reader can hold on to a line while newer ones arrive and tell when
// the ring has dropped it.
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
    // With the characters the host sent for its cells where they show them only in part.
    void keep(const Row& row, const OriginalRow& originals,
              std::optional<TimePoint> completed = std::nullopt);

    // From now on only the next `spared` lines are kept (the lines on the screen when a
    // transfer starts); the lines after them are counted instead, so that the terminal's own
    // lines of a long transfer do not push the session out of the history.
    void leave_out_after(std::size_t spared);
    // Keeps every line again; how many were left out.
    std::uint64_t keep_again();

    std::size_t size() const { return static_cast<std::size_t>(kept_ - oldest_); }
    // The number one past the newest line: how many lines were ever kept.
    std::uint64_t end() const { return kept_; }
    // The number of the oldest line still held.
    std::uint64_t oldest() const { return oldest_; }
    bool holds(std::uint64_t number) const { return number >= oldest() && number < kept_; }
    // The cells of the line of that number; it must be held.
    Row line(std::uint64_t number) const;
    // The character a cell of a held line stands for.
    char32_t character(std::uint64_t number, int column) const;
    // When the line of that number was completed, if known; it must be held.
    std::optional<TimePoint> completed_at(std::uint64_t number) const;

    // The bytes the history holds for its lines (the ring and the index of the records).
    std::size_t bytes_held() const {
        return bytes_.capacity() + starts_.capacity() * sizeof(std::uint32_t);
    }

  private:
    class Reader;
    Reader record(std::uint64_t number) const;
    void store(const Row& row, const OriginalRow* originals, std::optional<TimePoint> completed);
    void make_room(std::size_t record_size);
    void drop_oldest();
    std::size_t used() const;
    // The index slot after `slot`: slots are line numbers modulo the limit, kept without a
    // division for every line.
    std::size_t next_slot(std::size_t slot) const { return slot + 1 == limit_ ? 0 : slot + 1; }

    std::vector<std::uint8_t> bytes_;   // the ring of records; its size is its capacity
    std::vector<std::uint32_t> starts_; // where the record of line n begins, at n % limit_
    std::size_t head_ = 0;              // where the next record goes
    std::size_t limit_ = 0;
    std::uint64_t oldest_ = 0;
    std::uint64_t kept_ = 0;
    std::size_t oldest_slot_ = 0; // oldest_ % limit_
    std::size_t newest_slot_ = 0; // kept_ % limit_
    bool leaving_out_ = false;
    std::size_t spared_ = 0;
    std::uint64_t left_out_ = 0;
};

} // namespace nelmo::platform
