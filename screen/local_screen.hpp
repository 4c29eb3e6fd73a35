// The text writer of the local screens: SET UP, the Dialing Directory and the prompts of their
// file services.
#pragma once

#include <cstdint>
#include <string_view>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::screen {

// Writes a text (up to '$' or its end) on `page` from (row, column): CR goes to column 0 of
// the next row, LF is skipped, every other byte is written with `attribute`.
void draw_setup_text(core::Terminal& t, int page, int row, int column, std::string_view text,
                     std::uint8_t attribute = 0x07);

} // namespace nelmo::screen
