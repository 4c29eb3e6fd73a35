// `nelmo --hexdump FILE [--timing T]`: a session log printed as the hex monitor shows the line,
// sixteen bytes a line in hex and ASCII, a new run after each quiet gap of the timing, marked
// with its time in seconds from the start. Without a timing file the log is one run.
#include "app/entry_points.hpp"
#include "app/exit_status.hpp"
#include "app/recorded_session.hpp"

#include "frontend/line_traffic.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace nelmo::app {

namespace {

constexpr std::string_view usage = "usage: nelmo --hexdump FILE [--timing T]";
// Pieces are fed in slices no larger than the lines the traffic keeps can hold.
constexpr std::size_t slice = 1024;

std::string seconds_mark(platform::TimePoint at) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    std::string fraction = std::to_string(1000000 + micros % 1000000).substr(1);
    return std::to_string(micros / 1000000) + "." + fraction;
}

// Prints the lines from `printed` up to the newest, which may still grow unless `all`.
void print_lines(const frontend::LineTraffic& traffic, std::uint64_t& printed, bool all) {
    const std::uint64_t until = all ? traffic.end() : traffic.end() - 1;
    for (; printed < until && traffic.end() > 0; ++printed) {
        const auto& line = traffic.numbered(printed);
        const std::string text =
            frontend::traffic_text(line, line.run_start ? seconds_mark(line.time) : "") + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

} // namespace

int hexdump_main(std::span<char*> args) {
    constexpr std::string_view names[] = {"--timing"};
    const auto options = parse_recorded_options(args, "--hexdump", names, usage);
    if (!options) return exit_bad_usage;
    auto session = RecordedSession::open(options->file, options->value("--timing"));
    if (!session.error.empty()) return refuse(session.error, exit_bad_usage);

    frontend::LineTraffic traffic;
    std::uint64_t printed = 0;
    std::array<std::uint8_t, slice> bytes{};
    for (const auto& piece : session.pieces) {
        std::size_t left = piece.bytes;
        while (left > 0) {
            const std::size_t n =
                std::fread(bytes.data(), 1, std::min(left, bytes.size()), session.log.get());
            if (n == 0) break;
            left -= n;
            traffic.add(frontend::Direction::received, std::span(bytes.data(), n),
                        platform::TimePoint(piece.at));
            print_lines(traffic, printed, false);
        }
        if (left > 0) break;
    }
    print_lines(traffic, printed, true);
    return std::fflush(stdout) == 0 ? exit_ended : exit_refused;
}

} // namespace nelmo::app
