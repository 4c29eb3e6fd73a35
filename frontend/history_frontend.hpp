// The history view on the user's terminal: opened by its keys, given every key while it is
// open, the mouse reported only then, copies sent as OSC 52, and the picture painted in place
// of the video memory's. Nothing of it reaches the terminal's screen or the host.
#pragma once

#include "frontend/frame_room.hpp"
#include "frontend/history_view.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/tty/host_terminal.hpp"

#include <cstdint>

namespace nelmo::frontend {

using platform::terminal_page;
using platform::VideoMemory;
using platform::posix::HostTerminal;
using platform::posix::KeyDecoder;
using platform::posix::KeyDiversion;

class HistoryFrontend final : public KeyDiversion {
  public:
    HistoryFrontend(const History& history, const VideoMemory& video, HostTerminal& host,
                    KeyDecoder& keys)
        : view_(history), video_(video), host_(host), keys_(keys) {}

    bool take(Key key) override;
    bool is_open() const { return view_.is_open(); }
    // The picture while the view is open.
    const PageCells& frame();
    CursorPosition cursor() const { return view_.cursor_on_screen(); }
    std::uint64_t generation() const { return view_.generation(); }
    // What the terminal must hear again after it was stopped and continued.
    void reapply();

  private:
    void open_view();
    void carry_out(const ViewOutcome& outcome);

    HistoryView view_;
    const VideoMemory& video_;
    HostTerminal& host_;
    KeyDecoder& keys_;
    FrameRoom frame_;
};

} // namespace nelmo::frontend
