// SET UP: the command as a whole, the services both screens share, and SET UP A.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

struct SetupState {
    int setup_page = 1; // 0 on a monochrome display
    platform::CursorPosition saved_terminal_cursor{};
    char com_port_digit = '1'; // the digit of "COM1" on SET UP B, fixed at start-up
    std::uint8_t text_attribute = 0x07;
};

void run_setup(core::Terminal& t);

// Writes a text (up to '$' or its end) on `page` from (row, column): CR goes to column 0 of
// the next row, LF is skipped, every other byte is written with `attribute`.
void draw_setup_text(core::Terminal& t, int page, int row, int column, std::string_view text,
                     std::uint8_t attribute = 0x07);
// Waits for a key; Ctrl-C ends the program.
platform::Key read_setup_key(core::Terminal& t);

} // namespace nelmo::setup
