/*
 * Shows recent line traffic as hex and text over the terminal's rows, as one link in a chain of
 * key handlers. While closed it takes its own key and passes others to the next handler; while
 * open it swallows whatever it is given. Keys change a distance counted back from the newest line,
 * and drawing turns that distance into a window of rows. A counter raised with the keys it handles
 * tells the caller to paint again.
 */
#include "frontend/hex_monitor.hpp"

#include "frontend/overlay_text.hpp"
#include "platform/control_codes.hpp"

#include <algorithm>

namespace nelmo::frontend {

using namespace platform;
using namespace platform::posix;

namespace {

using control::escape;
constexpr std::uint8_t field_attribute = 0x70;
constexpr int field_width = 24;

constexpr PrefixHelp monitor_lines[] = {
    {"PgUp, PgDn, Up, Down",    "older or newer lines"       },
    {"Home, End",               "the oldest line, the newest"},
    {"Esc, q or Ctrl-] Ctrl-X", "leave the monitor"          },
};

} // namespace

HexMonitor::HexMonitor(const LineTraffic& traffic, const VideoMemory& video, KeyDiversion* next,
                       Mark mark)
    : traffic_(traffic), video_(video), next_(next), mark_(std::move(mark)) {}

bool HexMonitor::take(Key key) {
    const bool own_key = key == Key{0, frontend_scan::hex_monitor};
    if (!open_) {
        if (!own_key) return next_ != nullptr && next_->take(key);
        open_ = true;
        back_ = 0;
        ++generation_;
        return true;
    }
    const std::int64_t page = rows;
    if (own_key || key == Key{escape, 0} || key == Key{'q', 0}) {
        open_ = false;
    } else if (key == Key{0, scan::page_up}) {
        scroll_back(page);
    } else if (key == Key{0, scan::page_down}) {
        scroll_back(-page);
    } else if (key == Key{0, scan::up}) {
        scroll_back(1);
    } else if (key == Key{0, scan::down}) {
        scroll_back(-1);
    } else if (key == Key{0, scan::home}) {
        // The whole size is more than can be scrolled; scroll_back cuts it to the offset that puts
        // the oldest line on top.
        scroll_back(static_cast<std::int64_t>(traffic_.size()));
    } else if (key == Key{0, scan::end}) {
        back_ = 0;
    }
    ++generation_;
    return true;
}

void HexMonitor::scroll_back(std::int64_t lines) {
    // The furthest offset still fills the screen: 100 lines over 24 rows give 76, and 24 or fewer
    // give 0. The sizes are unsigned, so the test must come before the subtraction.
    const auto most =
        static_cast<std::int64_t>(traffic_.size() > rows ? traffic_.size() - rows : 0);
    back_ = static_cast<std::size_t>(
        std::clamp(static_cast<std::int64_t>(back_) + lines, std::int64_t{0}, most));
}

const PageCells& HexMonitor::frame() {
    PageCells& frame = frame_.cells();
    const std::size_t held = traffic_.size();
    const std::size_t back = std::min(back_, held);
    const std::size_t end = held - back;
    // With 100 lines held and 10 back, end is 90 and the rows show 66 to 89. Fewer lines than rows
    // start at the top and leave the rest blank.
    const std::size_t first = end > rows ? end - rows : 0;
    for (int r = 0; r < rows; ++r) {
        Row& row = frame[r];
        row.fill(Cell{' ', normal_video});
        const std::size_t index = first + static_cast<std::size_t>(r);
        if (index >= end) continue;
        const TrafficLine& line = traffic_.line(index);
        put_text(row, 0, traffic_text(line, line.run_start ? mark_(line.time) : ""), normal_video);
    }
    Row& bottom = frame[status_row];
    bottom = video_.row(video_.visible_page(), status_row);
    std::string field = back == 0 ? "HEX MONITOR" : "HEX MONITOR -" + std::to_string(back);
    field.resize(field_width, ' ');
    put_text(bottom, 0, field, field_attribute);
    return frame;
}

std::span<const PrefixHelp> hex_monitor_help() {
    return monitor_lines;
}

} // namespace nelmo::frontend
