// A fresh terminal on the virtual platform, in the state start-up leaves, with helpers to feed
// host bytes and keys and to read the screen back.
#pragma once

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "terminal/main_loop.hpp"
#include "terminal/startup.hpp"

#include <string>
#include <string_view>

namespace nelmo::testing {

struct TestTerminal {
    TestTerminal();

    platform::VirtualPlatform platform;
    core::Terminal t{platform};

    // Host bytes arrive and the main loop runs until idle.
    void receive(std::string_view bytes);
    // Keys are typed and the main loop runs until idle.
    void type(std::string_view text);
    void press(std::uint8_t scan);
    void run() { terminal::run_until_idle(t); }

    std::string row(int r, int page = 0) const;
    // The row without trailing blanks.
    std::string trimmed_row(int r, int page = 0) const;
    platform::Cell cell(int r, int c, int page = 0) const { return t.video.cell(page, r, c); }
    platform::CursorPosition cursor(int page = 0) const { return t.video.get_cursor(page); }
    std::string sent() const;
    void clear_sent() { platform.com1.sent.clear(); }
    std::string printed() const;
};

} // namespace nelmo::testing
