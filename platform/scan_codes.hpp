// The PC keyboard's scan codes, one name each: the second byte of an extended key (0x00 and the
// scan code), and the index of the key tables. The letter keys' codes are the Alt-letters'.
#pragma once

#include <array>
#include <cstdint>

namespace nelmo::platform::scan {

// The 2 key's own scan code; Ctrl-2 stands for NUL, which as a plain byte would look like the
// prefix of an extended key.
inline constexpr std::uint8_t ctrl_2 = 0x03;
inline constexpr std::uint8_t shift_tab = 0x0F;

// Letters are numbered along the keyboard's rows, not the alphabet, so a code can't be computed
// from a letter. Index alt_letters instead: 'c' - 'a' is 2, which gives 0x2E.
inline constexpr std::uint8_t alt_q = 0x10;
inline constexpr std::uint8_t alt_w = 0x11;
inline constexpr std::uint8_t alt_e = 0x12;
inline constexpr std::uint8_t alt_r = 0x13;
inline constexpr std::uint8_t alt_t = 0x14;
inline constexpr std::uint8_t alt_y = 0x15;
inline constexpr std::uint8_t alt_u = 0x16;
inline constexpr std::uint8_t alt_i = 0x17;
inline constexpr std::uint8_t alt_o = 0x18;
inline constexpr std::uint8_t alt_p = 0x19;
// The second letter row doesn't follow on from alt_p at 0x19: 0x1A to 0x1D belong to other keys.
inline constexpr std::uint8_t alt_a = 0x1E;
inline constexpr std::uint8_t alt_s = 0x1F;
inline constexpr std::uint8_t alt_d = 0x20;
inline constexpr std::uint8_t alt_f = 0x21;
inline constexpr std::uint8_t alt_g = 0x22;
inline constexpr std::uint8_t alt_h = 0x23;
inline constexpr std::uint8_t alt_j = 0x24;
inline constexpr std::uint8_t alt_k = 0x25;
inline constexpr std::uint8_t alt_l = 0x26;
inline constexpr std::uint8_t alt_z = 0x2C;
inline constexpr std::uint8_t alt_x = 0x2D;
inline constexpr std::uint8_t alt_c = 0x2E;
inline constexpr std::uint8_t alt_v = 0x2F;
inline constexpr std::uint8_t alt_b = 0x30;
inline constexpr std::uint8_t alt_n = 0x31;
inline constexpr std::uint8_t alt_m = 0x32;

// Alt with 'a' to 'z'.
inline constexpr std::array<std::uint8_t, 26> alt_letters{
    alt_a, alt_b, alt_c, alt_d, alt_e, alt_f, alt_g, alt_h, alt_i, alt_j, alt_k, alt_l, alt_m,
    alt_n, alt_o, alt_p, alt_q, alt_r, alt_s, alt_t, alt_u, alt_v, alt_w, alt_x, alt_y, alt_z,
};

// Falls in the gap between alt_p and alt_a, so a range check from 0x10 to 0x32 would take it for a
// letter.
inline constexpr std::uint8_t enter = 0x1C;

// The length of each run of function keys below: plain, Shift, Ctrl and Alt. F11 and F12 are not
// counted.
inline constexpr int function_keys = 10;

// Consecutive, so key n is f1 + n - 1: F7 is 0x3B + 6 = 0x41.
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t f2 = 0x3C;
inline constexpr std::uint8_t f3 = 0x3D;
inline constexpr std::uint8_t f4 = 0x3E;
inline constexpr std::uint8_t f5 = 0x3F;
inline constexpr std::uint8_t f6 = 0x40;
inline constexpr std::uint8_t f7 = 0x41;
inline constexpr std::uint8_t f8 = 0x42;
inline constexpr std::uint8_t f9 = 0x43;
inline constexpr std::uint8_t f10 = 0x44;

// Numbered as on the numeric keypad, row by row from 7 to the point; the skipped 0x4A, 0x4C and
// 0x4E are its minus, 5 and plus.
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
// Shortened because delete is a C++ keyword.
inline constexpr std::uint8_t del = 0x53;

// The Shift, Ctrl and Alt runs follow each other without a gap, ten codes each. From 0x54, the
// quotient by ten gives the modifier and the remainder the key: 0x6B is 23 further on, so 2 for
// Alt and 3 for F4.
inline constexpr std::uint8_t shift_f1 = 0x54;
inline constexpr std::uint8_t shift_f2 = 0x55;
inline constexpr std::uint8_t shift_f3 = 0x56;
inline constexpr std::uint8_t shift_f4 = 0x57;
inline constexpr std::uint8_t shift_f5 = 0x58;
inline constexpr std::uint8_t shift_f6 = 0x59;
inline constexpr std::uint8_t shift_f7 = 0x5A;
inline constexpr std::uint8_t shift_f8 = 0x5B;
inline constexpr std::uint8_t shift_f9 = 0x5C;
inline constexpr std::uint8_t shift_f10 = 0x5D;

inline constexpr std::uint8_t ctrl_f1 = 0x5E;
inline constexpr std::uint8_t ctrl_f2 = 0x5F;
inline constexpr std::uint8_t ctrl_f3 = 0x60;
inline constexpr std::uint8_t ctrl_f4 = 0x61;
inline constexpr std::uint8_t ctrl_f5 = 0x62;
inline constexpr std::uint8_t ctrl_f6 = 0x63;
inline constexpr std::uint8_t ctrl_f7 = 0x64;
inline constexpr std::uint8_t ctrl_f8 = 0x65;
inline constexpr std::uint8_t ctrl_f9 = 0x66;
inline constexpr std::uint8_t ctrl_f10 = 0x67;

inline constexpr std::uint8_t alt_f1 = 0x68;
inline constexpr std::uint8_t alt_f2 = 0x69;
inline constexpr std::uint8_t alt_f3 = 0x6A;
inline constexpr std::uint8_t alt_f4 = 0x6B;
inline constexpr std::uint8_t alt_f5 = 0x6C;
inline constexpr std::uint8_t alt_f6 = 0x6D;
inline constexpr std::uint8_t alt_f7 = 0x6E;
inline constexpr std::uint8_t alt_f8 = 0x6F;
inline constexpr std::uint8_t alt_f9 = 0x70;
inline constexpr std::uint8_t alt_f10 = 0x71;

// No fixed offset leads from a plain movement key to its Ctrl code: left moves by 0x28, right by
// 0x27.
inline constexpr std::uint8_t ctrl_left = 0x73;
inline constexpr std::uint8_t ctrl_right = 0x74;
inline constexpr std::uint8_t ctrl_end = 0x75;
inline constexpr std::uint8_t ctrl_page_down = 0x76;
inline constexpr std::uint8_t ctrl_home = 0x77;

// In the order of the keyboard's top row, so 0 comes after 9 and not before 1.
inline constexpr std::uint8_t alt_1 = 0x78;
inline constexpr std::uint8_t alt_2 = 0x79;
inline constexpr std::uint8_t alt_3 = 0x7A;
inline constexpr std::uint8_t alt_4 = 0x7B;
inline constexpr std::uint8_t alt_5 = 0x7C;
inline constexpr std::uint8_t alt_6 = 0x7D;
inline constexpr std::uint8_t alt_7 = 0x7E;
inline constexpr std::uint8_t alt_8 = 0x7F;
// From here the top bit is set; held in a signed char, the code would turn into a negative index.
inline constexpr std::uint8_t alt_9 = 0x80;
inline constexpr std::uint8_t alt_0 = 0x81;
inline constexpr std::uint8_t alt_minus = 0x82;
inline constexpr std::uint8_t alt_equals = 0x83;

// Apart from the other Ctrl movement keys, so a range from ctrl_left to ctrl_home misses it.
inline constexpr std::uint8_t ctrl_page_up = 0x84;

// The keys of the later PC keyboard, beyond the key tables (where every key beeps).
inline constexpr std::uint8_t f11 = 0x85;
// F11 and F12 do not continue the run of f1: f1 + 10 is 0x45, not 0x85.
inline constexpr std::uint8_t f12 = 0x86;

} // namespace nelmo::platform::scan
