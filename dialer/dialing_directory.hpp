// The Dialing Directory: ten named modem dialing commands, kept in DIALER.DAT.
#pragma once

#include "platform/video_memory.hpp"
#include "setup/user_memory.hpp"

#include <array>
#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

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

DialingDirectory built_in_directory();

setup::LoadResult load_dialing_directory(core::Terminal& t, std::uint8_t display_adapter);
void read_dialing_directory(core::Terminal& t);
void store_dialing_directory(core::Terminal& t);

void run_dialing_directory(core::Terminal& t);

} // namespace nelmo::dialer
