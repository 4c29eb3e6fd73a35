// The PC's cursor, editing and function keys as xterm sends them, for a host of today:
// ESC [ A or ESC O A by cursor key mode, ESC [ 1 ; m A with modifiers, ESC [ n ~ for the
// editing keys and F5-F12, ESC O P .. S for F1-F4, ESC [ Z for Shift-Tab. The local commands
// stay where they are: Ctrl-F1 .. Ctrl-F10 without another modifier, the Alt letters and digits
// the command prefix gives, Ctrl-2.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace nelmo::keyboard {

struct KeyString {
    std::array<char, 12> bytes{};
    std::size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

// The string of a key, or nothing for a key that keeps its meaning of the key tables.
std::optional<KeyString> xterm_key_string(platform::Key key, bool cursor_key_mode);

} // namespace nelmo::keyboard
