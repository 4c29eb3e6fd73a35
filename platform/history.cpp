#include "platform/history.hpp"

#include "platform/cp437.hpp"

#include <algorithm>
#include <utility>

namespace nelmo::platform {

void History::set_limit(std::size_t limit) {
    rows_.clear();
    rows_.shrink_to_fit();
    originals_.clear();
    originals_.shrink_to_fit();
    rows_.reserve(limit);
    times_.clear();
    times_.shrink_to_fit();
    times_.reserve(limit);
    limit_ = limit;
    kept_ = 0;
}

// The notes go to the place of the line's row; a line left out leaves them for the next one.
void History::keep(const Row& row, const OriginalRow& originals,
                   std::optional<TimePoint> completed) {
    if (limit_ == 0) return;
    const bool any = std::any_of(originals.begin(), originals.end(),
                                 [](const CellOriginal& o) { return o.character != 0; });
    if (any && originals_.empty()) originals_.resize(limit_);
    if (!originals_.empty()) originals_[static_cast<std::size_t>(kept_ % limit_)] = originals;
    keep(row, completed);
}

char32_t History::character(std::uint64_t number, int column) const {
    const auto at = static_cast<std::size_t>(number % limit_);
    const Cell& cell = rows_[at][static_cast<std::size_t>(column)];
    if (originals_.empty()) return cp437_to_unicode(cell.code);
    return cell_character(cell, originals_[at][static_cast<std::size_t>(column)]);
}

// The ring's rows are taken from the reserved space as it fills, then reused.
void History::keep(const Row& row, std::optional<TimePoint> completed) {
    if (limit_ == 0) return;
    if (leaving_out_) {
        if (spared_ == 0) {
            ++left_out_;
            return;
        }
        --spared_;
    }
    if (rows_.size() < limit_) {
        rows_.push_back(row);
        times_.push_back(completed);
    } else {
        rows_[static_cast<std::size_t>(kept_ % limit_)] = row;
        times_[static_cast<std::size_t>(kept_ % limit_)] = completed;
    }
    ++kept_;
}

void History::leave_out_after(std::size_t spared) {
    leaving_out_ = true;
    spared_ = spared;
    left_out_ = 0;
}

std::uint64_t History::keep_again() {
    leaving_out_ = false;
    return std::exchange(left_out_, 0);
}

} // namespace nelmo::platform
