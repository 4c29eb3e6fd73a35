// The two SET UP screens and what they share: drawing each, one key on each, and the cursor
// moves along row 22.
#pragma once

#include "platform/control_codes.hpp"
#include "platform/platform.hpp"
#include "platform/scan_codes.hpp"

#include <cstdint>
#include <span>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::setup {

enum class SetupScreen : std::uint8_t { a, b, left };

inline constexpr int cursor_row = 22;
using platform::last_column;
inline constexpr std::uint8_t text_attribute = platform::normal_video;
inline constexpr std::uint8_t changed_attribute = platform::reverse_video;

using control::carriage_return;
using control::escape;
using control::horizontal_tab;
inline constexpr std::uint8_t space = 0x20;

// One row of a screen's key table: an ordinary key by its character (scan 0), an extended key
// by its scan code (code 0).
struct SetupKeyRow {
    std::uint8_t code;
    std::uint8_t scan;
    SetupScreen (*action)(core::Terminal& t);
};

// Runs the row for the key, or beeps; returns the screen that reads the next key.
SetupScreen dispatch_setup_key(core::Terminal& t, std::span<const SetupKeyRow> rows,
                               platform::Key key, SetupScreen current);

void draw_setup_a(core::Terminal& t);
SetupScreen setup_a_key(core::Terminal& t, platform::Key key);
void draw_setup_b(core::Terminal& t);
SetupScreen setup_b_key(core::Terminal& t, platform::Key key);

// Cursor moves on row 22 of the SET UP page.
int cursor_column(core::Terminal& t);
void move_to_column(core::Terminal& t, int column);
void cursor_right(core::Terminal& t);
void cursor_left(core::Terminal& t);
// Writes one cell at the cursor; the cursor does not move.
void write_at_cursor(core::Terminal& t, std::uint8_t code, std::uint8_t attribute);
void write_cell(core::Terminal& t, int row, int column, std::uint8_t code, std::uint8_t attribute);
// Blanks rows of the SET UP page with attribute 0x07.
void clear_setup_rows(core::Terminal& t, int top, int bottom);

} // namespace nelmo::setup
