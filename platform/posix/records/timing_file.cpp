/*
 * Turns the text of a timing file into pieces stamped with their time since the start, by adding
 * up the delays line by line. Each line is split into words, its first character tells the classic
 * form from the advanced one, and the number parsers refuse anything but a complete number. The
 * first bad line ends the reading with an error and no pieces. The byte count up to a moment
 * relies on the pieces being in time order.
 */
#include "platform/posix/records/timing_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

namespace nelmo::platform::posix {

namespace {

// "SECONDS.FRACTION" as a duration, to the microsecond and beyond.
std::optional<Duration> parse_delay(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    // The whole part must be digits to its end, so ".5" is refused while "1." passes.
    if (error != std::errc{} || end != whole.data() + whole.size() || seconds < 0) {
        return std::nullopt;
    }
    Duration delay = std::chrono::seconds(seconds);
    if (dot == std::string_view::npos) return delay;
    std::int64_t scale = 100'000'000; // nanoseconds of the first decimal
    for (const char c : text.substr(dot + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "1.25" this adds 200,000,000 and then 50,000,000 nanoseconds to one second. After
        // nine decimals the scale is 0: further digits are checked but add nothing.
        delay += Duration((c - '0') * scale);
        scale /= 10;
    }
    return delay;
}

std::optional<std::size_t> parse_count(std::string_view text) {
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return count;
}

Timing not_timing(int number, std::string_view line) {
    return Timing{{},
                  "line " + std::to_string(number) + " is not timing: '" + std::string(line) + "'"};
}

// The words of a line, split at blanks; at most `into.size()`.
std::size_t split_words(std::string_view line, std::span<std::string_view> into) {
    std::size_t count = 0;
    while (count < into.size()) {
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const auto end = std::min(line.find_first_of(" \t\r"), line.size());
        into[count++] = line.substr(0, end);
        line.remove_prefix(end);
    }
    return count;
}

} // namespace

Timing read_timing(std::string_view text) {
    Timing timing;
    Duration at{};
    for (int number = 1; !text.empty(); ++number) {
        const auto end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The last line may lack its newline, so the step past it is held to the end of the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        std::array<std::string_view, 3> words{};
        if (split_words(line, words) == 0) continue;
        const std::string_view first = words[0];
        const bool classic = first[0] >= '0' && first[0] <= '9';
        const std::string_view delay_text = classic ? first : words[1];
        const auto delay = parse_delay(delay_text);
        if (!delay) {
            return not_timing(number, line);
        }
        // Added before the kind of line is looked at: "I 0.3 1" followed by "O 0.2 5" puts the
        // output piece at 0.5 s.
        at += *delay;
        if (!classic && first != "O") continue; // input, signals, headers
        const auto count = parse_count(classic ? words[1] : words[2]);
        if (!count) return not_timing(number, line);
        timing.pieces.push_back(TimedPiece{at, *count});
    }
    return timing;
}

std::uint64_t bytes_by(const std::vector<TimedPiece>& pieces, Duration moment) {
    std::uint64_t bytes = 0;
    for (const auto& piece : pieces) {
        // A piece exactly at the moment counts. With 10 bytes at 0.5 s and 20 at 1.75 s, 1 s gives
        // 10 and 1.75 s gives 30.
        if (piece.at > moment) break;
        bytes += piece.bytes;
    }
    return bytes;
}

} // namespace nelmo::platform::posix
