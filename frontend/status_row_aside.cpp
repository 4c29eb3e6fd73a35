#include "frontend/status_row_aside.hpp"

#include <algorithm>

namespace nelmo::frontend {

namespace {

using platform::Cell;
using platform::last_terminal_row;
using platform::status_clock_column;
using platform::status_clock_width;
using platform::status_row;

bool same_outside_clock(const Row& a, const Row& b) {
    const auto clock = a.begin() + status_clock_column;
    const auto after_clock = clock + status_clock_width;
    const auto b_after_clock = b.begin() + status_clock_column + status_clock_width;
    return std::equal(a.begin(), clock, b.begin()) &&
           std::equal(after_clock, a.end(), b_after_clock);
}

// A row of blanks on black has nothing to show over the line it would cover.
bool blank(const Row& row) {
    constexpr std::uint8_t background = 0x70;
    return std::ranges::all_of(row, [](const Cell& cell) {
        return (cell.code == ' ' || cell.code == 0) && (cell.attribute & background) == 0;
    });
}

} // namespace

bool StatusRowAside::changed(const Row& status) const {
    return !known_ || !same_outside_clock(status, last_status_);
}

CursorPosition StatusRowAside::fit(const PageCells& picture, CursorPosition cursor,
                                   StatusNotice notice, TimePoint now, PageCells& fitted) {
    const Row& status = picture[status_row];
    if (changed(status)) {
        if (blank(status)) {
            until_.reset();
        } else {
            until_ = now + shown_for;
        }
    }
    last_status_ = status;
    known_ = true;
    if (due(now)) until_.reset();
    const bool cursor_on_status = cursor.row == status_row;
    shown_ = until_.has_value() || cursor_on_status || notice == StatusNotice::standing;
    fitted = picture;
    if (shown_) fitted[last_terminal_row] = status;
    if (cursor_on_status) cursor.row = last_terminal_row;
    return cursor;
}

} // namespace nelmo::frontend
