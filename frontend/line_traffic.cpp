#include "frontend/line_traffic.hpp"

#include <algorithm>
#include <cstring>

namespace nelmo::frontend {

namespace {

constexpr std::size_t mark_width = 12;
constexpr char hex_digits[] = "0123456789abcdef";

} // namespace

TrafficLine& LineTraffic::start_line(Direction direction, bool run_start, platform::TimePoint now) {
    // Each field stored in place: a whole line built beside and copied in would be read back
    // in wider pieces than it was written, which stalls the store for every 16 bytes of a flood.
    // The bytes past the count are never read. Until the ring is full it grows by a line, in
    // room reserved at the first line.
    if (lines_.size() < kept_lines) {
        if (lines_.empty()) lines_.reserve(kept_lines);
        lines_.emplace_back();
    }
    TrafficLine& line = lines_[next_];
    line.time = now;
    line.direction = direction;
    line.run_start = run_start;
    line.count = 0;
    next_ = next_ + 1 == kept_lines ? 0 : next_ + 1;
    if (count_ < kept_lines) ++count_;
    ++started_;
    return line;
}

void LineTraffic::add(Direction direction, std::span<const std::uint8_t> bytes,
                      platform::TimePoint now) {
    if (bytes.empty()) return;
    ++generation_;
    const bool quiet = count_ == 0 || now - last_ >= quiet_gap;
    last_ = now;
    TrafficLine* line = count_ == 0 ? nullptr : &lines_[(next_ + kept_lines - 1) % kept_lines];
    if (quiet || line->direction != direction) line = &start_line(direction, true, now);
    // A flood fills a line at a time: the rest of the newest line, whole lines in one copy of
    // a line's width each, then the start of a last one.
    const std::size_t n = std::min(TrafficLine::width - line->count, bytes.size());
    std::copy_n(bytes.begin(), n, line->bytes.begin() + line->count);
    line->count = static_cast<std::uint8_t>(line->count + n);
    bytes = bytes.subspan(n);
    for (; bytes.size() >= TrafficLine::width; bytes = bytes.subspan(TrafficLine::width)) {
        line = &start_line(direction, false, now);
        std::memcpy(line->bytes.data(), bytes.data(), TrafficLine::width);
        line->count = TrafficLine::width;
    }
    if (bytes.empty()) return;
    line = &start_line(direction, false, now);
    std::copy_n(bytes.begin(), bytes.size(), line->bytes.begin());
    line->count = static_cast<std::uint8_t>(bytes.size());
}

const TrafficLine& LineTraffic::line(std::size_t index) const {
    return lines_[(next_ + kept_lines - count_ + index) % kept_lines];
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
