// Cursor, erase, scroll and editing functions, and `home_cursor` / `erase_cursor_region`.
#pragma once

#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::emulation {

void cursor_up(core::Terminal& t, std::uint8_t code);            // CUU, VT52 ESC A
void cursor_down(core::Terminal& t, std::uint8_t code);          // CUD, VT52 ESC B
void cursor_forward(core::Terminal& t, std::uint8_t code);       // CUF, VT52 ESC C
void cursor_backward(core::Terminal& t, std::uint8_t code);      // CUB, VT52 ESC D
void cursor_position(core::Terminal& t, std::uint8_t code);      // CUP HVP, VT52 ESC H
void erase_in_display(core::Terminal& t, std::uint8_t code);     // ED, VT52 ESC J
void erase_in_line(core::Terminal& t, std::uint8_t code);        // EL, VT52 ESC K
void insert_lines(core::Terminal& t, std::uint8_t code);         // IL
void delete_lines(core::Terminal& t, std::uint8_t code);         // DL
void insert_characters(core::Terminal& t, std::uint8_t code);    // ICH
void delete_characters(core::Terminal& t, std::uint8_t code);    // DCH
void set_scrolling_region(core::Terminal& t, std::uint8_t code); // DECSTBM
void index(core::Terminal& t, std::uint8_t code);                // IND
void next_line(core::Terminal& t, std::uint8_t code);            // NEL
void reverse_index(core::Terminal& t, std::uint8_t code);        // RI, VT52 ESC I
void save_cursor(core::Terminal& t, std::uint8_t code);          // DECSC
void restore_cursor(core::Terminal& t, std::uint8_t code);       // DECRC

void home_cursor(core::Terminal& t);
void erase_cursor_region(core::Terminal& t);
// 0x70 on a light screen, else 0x07.
std::uint8_t blank_attribute(const core::Terminal& t);

} // namespace nelmo::emulation
