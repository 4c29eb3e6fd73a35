/*
 * Pins the named scan codes to literal numbers, then checks that neighbouring keys have
 * consecutive codes. The first test gives the anchors, such as f1 at 0x3B and alt_1 at 0x78, and
 * the second counts up from the first key of a run. The Alt letters come from a table in
 * alphabetical order, so the third test walks the keyboard rows and looks each letter up.
 */
#include "platform/scan_codes.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace nelmo::platform::scan {
namespace {

// Every other file names the keys; here the names meet the PC's codes.
struct PcCode {
    const char* what;
    std::uint8_t code;
    std::uint8_t expected;
};

constexpr PcCode pc_codes[] = {
    {"Ctrl-2",     ctrl_2,         0x03},
    {"Shift-Tab",  shift_tab,      0x0F},
    {"Enter",      enter,          0x1C},
    {"F1",         f1,             0x3B},
    {"F10",        f10,            0x44},
    {"Home",       home,           0x47},
    {"Up",         up,             0x48},
    {"PgUp",       page_up,        0x49},
    {"Left",       left,           0x4B},
    {"Right",      right,          0x4D},
    {"End",        end,            0x4F},
    {"Down",       down,           0x50},
    {"PgDn",       page_down,      0x51},
    {"Ins",        insert,         0x52},
    {"Del",        del,            0x53},
    {"Shift-F1",   shift_f1,       0x54},
    {"Shift-F10",  shift_f10,      0x5D},
    {"Ctrl-F1",    ctrl_f1,        0x5E},
    {"Ctrl-F10",   ctrl_f10,       0x67},
    {"Alt-F1",     alt_f1,         0x68},
    {"Alt-F10",    alt_f10,        0x71},
    {"Ctrl-Left",  ctrl_left,      0x73},
    {"Ctrl-Right", ctrl_right,     0x74},
    {"Ctrl-End",   ctrl_end,       0x75},
    {"Ctrl-PgDn",  ctrl_page_down, 0x76},
    {"Ctrl-Home",  ctrl_home,      0x77},
    {"Alt-1",      alt_1,          0x78},
    {"Alt-0",      alt_0,          0x81},
    {"Alt-=",      alt_equals,     0x83},
    {"Ctrl-PgUp",  ctrl_page_up,   0x84},
};

TEST(ScanCodes, NamedKeysHaveThePcCodes) {
    for (const auto& key : pc_codes) {
        EXPECT_EQ(key.code, key.expected) << key.what;
    }
}

TEST(ScanCodes, FunctionKeysAndAltDigitsRunWithoutGaps) {
    const std::uint8_t function_rows[] = {f1, shift_f1, ctrl_f1, alt_f1};
    const std::uint8_t f_keys[][10] = {
        {f1,       f2,       f3,       f4,       f5,       f6,       f7,       f8,       f9,       f10     },
        {shift_f1, shift_f2, shift_f3, shift_f4, shift_f5, shift_f6, shift_f7, shift_f8, shift_f9,
         shift_f10                                                                                         },
        {ctrl_f1,  ctrl_f2,  ctrl_f3,  ctrl_f4,  ctrl_f5,  ctrl_f6,  ctrl_f7,  ctrl_f8,  ctrl_f9,  ctrl_f10},
        {alt_f1,   alt_f2,   alt_f3,   alt_f4,   alt_f5,   alt_f6,   alt_f7,   alt_f8,   alt_f9,   alt_f10 },
    };
    for (std::size_t r = 0; r < std::size(f_keys); ++r) {
        // Every key is its row's first code plus its place: shift_f1 is 0x54, so shift_f10 at i =
        // 9 must be 0x5D. function_keys must not exceed the ten columns of f_keys.
        for (int i = 0; i < function_keys; ++i) {
            EXPECT_EQ(f_keys[r][i], function_rows[r] + i);
        }
    }
    // The order is that of the number row, with 0 after 9: alt_0 has index 9 and must be 0x78 + 9
    // = 0x81. alt_minus is not in pc_codes, so its value is checked here alone.
    const std::uint8_t alt_digits[] = {alt_1, alt_2, alt_3, alt_4, alt_5,     alt_6,
                                       alt_7, alt_8, alt_9, alt_0, alt_minus, alt_equals};
    for (std::size_t i = 0; i < std::size(alt_digits); ++i) {
        EXPECT_EQ(alt_digits[i], alt_1 + i);
    }
}

TEST(ScanCodes, AltLettersFollowTheRowsOfTheKeyboard) {
    struct KeyboardRow {
        const char* letters;
        std::uint8_t first_code;
    };
    constexpr KeyboardRow rows[] = {
        {"qwertyuiop", 0x10},
        {"asdfghjkl",  0x1E},
        {"zxcvbnm",    0x2C},
    };
    // The three rows hold 10 + 9 + 7 = 26 letters, so the whole alphabet is checked. For example,
    // w is entry 22 of the table but second in its row, which makes its code 0x10 + 1 = 0x11.
    for (const auto& row : rows) {
        for (int i = 0; row.letters[i] != '\0'; ++i) {
            const auto letter = static_cast<std::size_t>(row.letters[i] - 'a');
            EXPECT_EQ(alt_letters[letter], row.first_code + i) << row.letters[i];
        }
    }
}

} // namespace
} // namespace nelmo::platform::scan
