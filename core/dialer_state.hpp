// The Dialing Directory as DIALER.DAT holds it, ten 72-byte entries, and what its screen keeps.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cstdint>

namespace nelmo::dialer {

struct DialEntry {
    std::array<std::uint8_t, 20> entry_name;
    std::array<std::uint8_t, 50> phone_number;
    std::array<std::uint8_t, 2> line_end;
};
static_assert(sizeof(DialEntry) == 72);

struct DialingDirectory {
    std::array<DialEntry, 10> entries;
};
static_assert(sizeof(DialingDirectory) == 720);

struct DialerState {
    DialingDirectory directory{};
    int dialing_page = 1; // 0 on a monochrome display
    platform::CursorPosition saved_terminal_cursor{};
};

} // namespace nelmo::dialer
