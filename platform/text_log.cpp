/*
 * Turns completed screen rows into stamped UTF-8 lines and passes each to the write callback. Rows
 * come through line_left as they leave the screen, and finish sends those still on it down the
 * same path. In the delta format each stamp is measured from the line before, so the order of
 * calls shapes the output.
 */
#include "platform/text_log.hpp"

#include "platform/cp437.hpp"

namespace nelmo::platform {

namespace {

std::string two(long long value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// Adding 1000 keeps the leading zeros: 7 becomes 1007, then 007. Holds for 0 to 999.
std::string three(long long value) {
    std::string text = std::to_string(1000 + value);
    return text.substr(1);
}

} // namespace

std::optional<TimestampFormat> timestamp_format(std::string_view name) {
    if (name == "iso") return TimestampFormat::iso;
    if (name == "time") return TimestampFormat::time;
    if (name == "delta") return TimestampFormat::delta;
    return std::nullopt;
}

std::string wall_stamp(std::chrono::sys_time<std::chrono::milliseconds> at, bool with_date) {
    using namespace std::chrono;
    // floor rounds down even before 1970, so the time within the day is never negative.
    const auto day = floor<days>(at);
    const hh_mm_ss<milliseconds> clock(at - day);
    std::string text = two(clock.hours().count()) + ":" + two(clock.minutes().count()) + ":" +
                       two(clock.seconds().count()) + "." + three(clock.subseconds().count());
    if (!with_date) return text;
    const year_month_day date(day);
    return std::to_string(static_cast<int>(date.year())) + "-" +
           two(static_cast<unsigned>(date.month())) + "-" + two(static_cast<unsigned>(date.day())) +
           "T" + text;
}

std::string text_line(std::string_view stamp, const Row& row) {
    // NUL cells count as blanks too, whatever their attribute; an empty row still yields its
    // stamp.
    std::size_t end = row.size();
    while (end > 0 && (row[end - 1].code == ' ' || row[end - 1].code == 0x00))
        --end;
    std::string line = "[" + std::string(stamp) + "] ";
    for (std::size_t column = 0; column < end; ++column)
        append_cp437_utf8(line, row[column].code);
    return line + "\n";
}

std::string TextLog::stamp(TimePoint at) {
    if (format_ != TimestampFormat::delta) {
        return wall_stamp(wall_(at), format_ == TimestampFormat::iso);
    }
    // The first line has none before it and gets +0.000.
    const auto since = last_ ? at - *last_ : Duration{};
    last_ = at;
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return "+" + std::to_string(millis / 1000) + "." + three(millis % 1000);
}

void TextLog::line_left(const Row& row, TimePoint completed) {
    write_(text_line(stamp(completed), row));
}

// Leaves the completion times in place, so a second call would write the same rows again.
void TextLog::finish(const VideoMemory& video) {
    for (int row = 0; row < terminal_rows; ++row) {
        if (const auto completed = video.completed_at(row)) {
            line_left(video.row(terminal_page, row), *completed);
        }
    }
}

} // namespace nelmo::platform
