#include "platform/history.hpp"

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
    if (rows_.size() < limit_) {
        rows_.push_back(row);
    } else {
        rows_[static_cast<std::size_t>(kept_ % limit_)] = row;
    }
    ++kept_;
}

} // namespace nelmo::platform
