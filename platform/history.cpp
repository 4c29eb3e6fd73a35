#include "platform/history.hpp"

#include <utility>

namespace nelmo::platform {

void History::set_limit(std::size_t limit) {
    rows_.clear();
    rows_.shrink_to_fit();
    rows_.reserve(limit);
    limit_ = limit;
    kept_ = 0;
}

// The ring's rows are taken from the reserved space as it fills, then reused.
void History::keep(const Row& row) {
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
    } else {
        rows_[static_cast<std::size_t>(kept_ % limit_)] = row;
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
