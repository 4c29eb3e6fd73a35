#include "frontend/line_traffic.hpp"

namespace nelmo::frontend {

namespace {

constexpr std::size_t mark_width = 12;
constexpr char hex_digits[] = "0123456789abcdef";

} // namespace

TrafficLine& LineTraffic::start_line(Direction direction, bool run_start, platform::TimePoint now) {
    TrafficLine& line = lines_[next_];
    line = TrafficLine{now, direction, run_start, 0, {}};
    next_ = (next_ + 1) % lines_.size();
    if (count_ < lines_.size()) ++count_;
    ++started_;
    return line;
}

void LineTraffic::add(Direction direction, std::span<const std::uint8_t> bytes,
                      platform::TimePoint now) {
    if (bytes.empty()) return;
    ++generation_;
    const bool quiet = count_ == 0 || now - last_ >= quiet_gap;
    last_ = now;
    TrafficLine* line =
        count_ == 0 ? nullptr : &lines_[(next_ + lines_.size() - 1) % lines_.size()];
    if (quiet || line->direction != direction) line = &start_line(direction, true, now);
    for (const std::uint8_t byte : bytes) {
        if (line->count == TrafficLine::width) line = &start_line(direction, false, now);
        line->bytes[line->count++] = byte;
    }
}

const TrafficLine& LineTraffic::line(std::size_t index) const {
    return lines_[(next_ + lines_.size() - count_ + index) % lines_.size()];
}

std::string traffic_text(const TrafficLine& line, std::string_view mark) {
    std::string text(mark.substr(0, mark_width));
    text.resize(mark_width, ' ');
    text += line.direction == Direction::received ? " RX " : " TX ";
    std::string ascii;
    for (std::size_t i = 0; i < TrafficLine::width; ++i) {
        if (i < line.count) {
            const std::uint8_t byte = line.bytes[i];
            text += hex_digits[byte >> 4];
            text += hex_digits[byte & 0x0F];
            ascii += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        } else {
            text += "  ";
        }
        text += ' ';
    }
    return text + ascii;
}

} // namespace nelmo::frontend
