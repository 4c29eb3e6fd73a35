// The frontend's keys and pictures in one place: the history view, the help, and the modem
// keys, whose result shows for a moment over the end of the status row. It gets the keys
// before the terminal does, and gives the painter the picture to show when it is not the
// video memory's. What it needs of the line goes through SessionHooks.
#pragma once

#include "frontend/frame_room.hpp"
#include "frontend/help_overlay.hpp"
#include "frontend/history_frontend.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/lines/modem_control.hpp"
#include "platform/posix/tty/screen_painter.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace nelmo::frontend {

using platform::CursorPosition;
using platform::Key;
using platform::TimePoint;
using platform::posix::CursorStyle;
using platform::posix::ModemKey;
using platform::posix::OutputLines;

// How long a notice stays over the status row.
inline constexpr platform::Duration notice_time = std::chrono::seconds(2);

class SessionHooks {
  public:
    virtual ~SessionHooks() = default;
    // The line the terminal uses.
    virtual LineView line_view() = 0;
    // DTR and RTS after the key, or nothing when the line has no modem lines.
    virtual std::optional<OutputLines> press_modem_key(ModemKey key) = 0;
    virtual TimePoint now() = 0;
    virtual void beep() = 0;
};

class SessionFrontend final : public platform::posix::KeyDiversion {
  public:
    SessionFrontend(HistoryFrontend& history, const platform::VideoMemory& video,
                    SessionHooks& hooks)
        : history_(history), video_(video), hooks_(hooks) {}

    bool take(Key key) override;

    // Something is shown over the video memory's picture.
    bool covers_screen() const { return history_.is_open() || help_open_ || notice_until_; }
    // The picture while it covers the screen, the cursor and its shape.
    const platform::PageCells& frame();
    CursorPosition cursor() const;
    CursorStyle cursor_style() const;
    // Changes with everything that changes the picture apart from the video memory.
    std::uint64_t generation() const { return generation_ + history_.generation(); }
    // A notice is up or the help follows the line: refresh may change the picture.
    bool changes_by_itself() const { return help_open_ || notice_until_.has_value(); }
    // Ends a notice whose time is up, and follows the line's state while the help is open.
    void refresh(TimePoint now);
    // When a notice is due to go.
    std::optional<TimePoint> next_change() const { return notice_until_; }
    bool help_open() const { return help_open_; }

  private:
    void modem_key(ModemKey key);
    void show_notice(std::string text);

    HistoryFrontend& history_;
    const platform::VideoMemory& video_;
    SessionHooks& hooks_;
    bool help_open_ = false;
    std::vector<std::string> help_line_state_;
    std::string notice_;
    std::optional<TimePoint> notice_until_;
    std::uint64_t generation_ = 0;
    FrameRoom frame_;
};

} // namespace nelmo::frontend
