#include "frontend/session_frontend.hpp"

#include "frontend/overlay_text.hpp"

namespace nelmo::frontend {

namespace fs = platform::posix::frontend_scan;
using platform::reverse_video;

bool SessionFrontend::take(Key key) {
    if (help_open_) {
        help_open_ = false;
        ++generation_;
        return true;
    }
    if (history_.take(key)) return true;
    if (!platform::posix::is_frontend_key(key)) return false;
    switch (key.scan) {
    case fs::help:
        help_open_ = true;
        help_line_state_ = line_state_text(hooks_.line_view());
        ++generation_;
        return true;
    case fs::toggle_dtr: modem_key(ModemKey::toggle_dtr); return true;
    case fs::toggle_rts: modem_key(ModemKey::toggle_rts); return true;
    case fs::pulse_dtr: modem_key(ModemKey::pulse_dtr); return true;
    default: return false;
    }
}

void SessionFrontend::modem_key(ModemKey key) {
    const auto lines = hooks_.press_modem_key(key);
    if (!lines) {
        hooks_.beep();
        show_notice(" no DTR or RTS on this line ");
        return;
    }
    std::string text = " " + platform::posix::output_lines_text(*lines);
    if (key == ModemKey::pulse_dtr) text = " DTR pulse:" + text;
    show_notice(text + " ");
}

void SessionFrontend::show_notice(std::string text) {
    notice_ = std::move(text);
    notice_until_ = hooks_.now() + notice_time;
    ++generation_;
}

void SessionFrontend::refresh(TimePoint now) {
    if (notice_until_ && now >= *notice_until_) {
        notice_until_.reset();
        ++generation_;
    }
    if (help_open_) {
        auto state = line_state_text(hooks_.line_view());
        if (state != help_line_state_) {
            help_line_state_ = std::move(state);
            ++generation_;
        }
    }
}

const platform::PageCells& SessionFrontend::frame() {
    platform::PageCells& frame = frame_.cells();
    if (history_.is_open()) {
        frame = history_.frame();
    } else if (help_open_) {
        compose_help(video_.row(video_.visible_page(), platform::status_row), hooks_.line_view(),
                     frame);
    } else {
        frame = video_.cells(video_.visible_page());
    }
    if (notice_until_) put_right(frame[platform::status_row], notice_, reverse_video);
    return frame;
}

CursorPosition SessionFrontend::cursor() const {
    if (history_.is_open()) return history_.cursor();
    return video_.get_cursor(video_.visible_page());
}

CursorStyle SessionFrontend::cursor_style() const {
    if (history_.is_open()) return CursorStyle::block;
    if (help_open_) return CursorStyle::hidden;
    return platform::posix::cursor_style(video_.cursor_shape());
}

} // namespace nelmo::frontend
