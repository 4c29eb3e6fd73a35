/*
 * Joins the history view to the user's terminal: keys go in, and what the view reports comes back
 * as a bell, a clipboard sequence or a change of mouse mode. While the view is closed, just its
 * opening keys are taken. Opening hands the terminal page to the view and turns mouse reports on;
 * closing turns them off. The key decoder and the terminal are switched together, so the two stay
 * in step.
 */
#include "frontend/history_frontend.hpp"

#include "frontend/clipboard.hpp"

#include <string_view>

namespace nelmo::frontend {

using namespace platform;
using namespace platform::posix;

namespace {

// Button presses, wheel included, reported in the SGR form.
constexpr std::string_view mouse_on = "\033[?1000h\033[?1006h";
constexpr std::string_view mouse_off = "\033[?1006l\033[?1000l";

bool opens_view(Key key) {
    return key == Key{0, frontend_scan::history_page_back} ||
           key == Key{0, frontend_scan::history_line_back};
}

// Ctrl-F8 ends the program from the view as from anywhere else: the view closes and the key
// goes on to the terminal.
bool ends_the_program(Key key) {
    return key == Key{0, scan::ctrl_f8};
}

} // namespace

bool HistoryFrontend::take(Key key) {
    if (view_.is_open()) {
        if (ends_the_program(key)) {
            // Going through carry_out turns the mouse reports off before the key is passed on.
            carry_out(view_.close());
            return false;
        }
        carry_out(view_.handle(key));
        return true;
    }
    if (!opens_view(key)) return false;
    open_view();
    // The opening key also acts inside the view, so one press opens it and scrolls back.
    carry_out(view_.handle(key));
    return true;
}

const PageCells& HistoryFrontend::frame() {
    PageCells& frame = frame_.cells();
    view_.compose(video_.row(video_.visible_page(), status_row), frame);
    return frame;
}

void HistoryFrontend::reapply() {
    if (view_.is_open()) host_.write(mouse_on);
}

void HistoryFrontend::open_view() {
    const auto characters = video_.characters(terminal_page);
    std::array<std::optional<TimePoint>, HistoryView::rows> completed{};
    for (int row = 0; row < HistoryView::rows; ++row)
        completed[row] = video_.completed_at(row);
    view_.open(video_.cells(terminal_page), video_.get_cursor(terminal_page), &characters,
               completed);
    keys_.set_mouse_reports(true);
    host_.write(mouse_on);
}

void HistoryFrontend::carry_out(const ViewOutcome& outcome) {
    if (outcome.beep) host_.write("\a");
    if (!outcome.copied.empty()) host_.write(clipboard_sequence(outcome.copied));
    if (outcome.closed) {
        host_.write(mouse_off);
        keys_.set_mouse_reports(false);
    }
}

} // namespace nelmo::frontend
