#include "frontend/notice.hpp"

namespace nelmo::frontend {

namespace {

constexpr std::uint8_t notice_attribute = 0x70; // reverse video

} // namespace

void Notice::show(std::string_view text, platform::TimePoint now) {
    text_ = std::string(text.substr(0, platform::screen_columns));
    until_ = now + shown_for;
    ++generation_;
}

void Notice::stand(std::string_view text) {
    text_ = std::string(text.substr(0, platform::screen_columns));
    if (text.empty()) {
        until_.reset();
    } else {
        until_ = platform::TimePoint::max();
    }
    ++generation_;
}

bool Notice::showing(platform::TimePoint now) {
    if (until_ && now >= *until_) {
        until_.reset();
        ++generation_;
    }
    return until_.has_value();
}

std::optional<platform::TimePoint> Notice::ends() const {
    return until_;
}

void Notice::put_over(platform::PageCells& frame) const {
    auto& row = frame[platform::status_row];
    for (std::size_t column = 0; column < row.size(); ++column) {
        const char c = column < text_.size() ? text_[column] : ' ';
        const bool plain = c >= 0x20 && c < 0x7F;
        row[column] = platform::Cell{static_cast<std::uint8_t>(plain ? c : '?'), notice_attribute};
    }
}

} // namespace nelmo::frontend
