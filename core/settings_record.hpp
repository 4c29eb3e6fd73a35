// The 183-byte settings record: the feature switches, their General Default copy, the
// answerback, tab stops, line parameters and version. It is the live settings and, byte for
// byte, the contents of PARAMS.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nelmo::core {

using Byte = std::uint8_t;

// Fills the switch positions that have no function, such as 1-1 and 2-1.
inline constexpr Byte no_switch = 0xFF;
// Marks a column with a stop in `tab_stops`; the built-in table has 0 in the others.
inline constexpr Byte tab_stop = 0xFF;
// Start-up refuses to run with a record that carries another version.
inline constexpr Byte record_version = 0x70;
inline constexpr std::size_t settings_size = 183;
// Seven groups of four switches.
inline constexpr int feature_switch_count = 28;

// Members are bytes or byte arrays, so there is no padding, and their order is the file format.
// Moving or resizing one makes existing files unreadable as settings.
struct SettingsRecord {
    // Feature switches, group-switch in the comment.
    Byte feature_1_1;         // 1-1
    Byte autorepeat;          // 1-2
    // The exit path sets this to 0 before it clears the screen.
    Byte screen_light;        // 1-3
    Byte cursor_block;        // 1-4
    Byte feature_2_1;         // 2-1
    Byte feature_2_2;         // 2-2
    // 1 is ANSI mode; any other value is taken as VT52.
    Byte ansi_mode;           // 2-3
    Byte auto_xon_xoff;       // 2-4
    Byte uk_charset;          // 3-1
    Byte wraparound;          // 3-2
    // When not 0, a typed carriage return is followed by a line feed to the host.
    Byte new_line;            // 3-3
    // When not 0, typed keys are also displayed here, a carriage return together with a line feed.
    Byte local_echo;          // 3-4
    Byte print_form_feed;     // 4-1
    Byte print_extent_full;   // 4-2
    // The line itself goes by bit 2 of `line_parameters`, so call `derive_stop_bit_flag` after
    // changing this.
    Byte two_stop_bits;       // 4-3
    Byte mark_receive_errors; // 4-4
    // 1 sends the Backspace key as 0x08; otherwise it goes out as DEL, 0x7F.
    Byte backspace_sends_bs;  // 5-1
    Byte eot_break;           // 5-2
    Byte feature_5_3;         // 5-3
    Byte feature_5_4;         // 5-4
    Byte feature_6_1;         // 6-1
    Byte feature_6_2;         // 6-2
    Byte vt100_identity;      // 6-3
    // Start-up uses the lowest bit only: 0 is COM1 and 1 is COM2.
    Byte com_port;            // 6-4
    Byte feature_7_1;         // 7-1
    Byte feature_7_2;         // 7-2
    Byte status_clock;        // 7-3
    // 1 displays received bytes from 0x80 up as characters. Otherwise bit 7 is dropped first, so
    // 0x8D acts as 0x0D.
    Byte eight_bit_display;   // 7-4

    // Same order as the live switches, because General Default copies it straight over them.
    std::array<Byte, feature_switch_count> default_features;
    Byte answerback_delimiter;
    std::array<Byte, 20> answerback_text;
    Byte answerback_spare;
    // One byte per screen column, counted from 0.
    std::array<Byte, 80> tab_stops;
    // Packed bits; the masks below the asserts give the fields.
    Byte line_parameters;
    // Derived from `ansi_mode` by `mode_code_for`: 0 for ANSI, 2 for VT52.
    Byte mode_code;
    Byte version;
    // Belongs to the running program: loading an image leaves it alone, and start-up sets it.
    std::array<Byte, 2> ground_table_ref; // low byte first
    std::array<Byte, 20> reserved;

    // Switch s (1-4) of group g (1-7).
    Byte& feature_switch(int group, int number) {
        // Group 3 switch 4 gives 4 * 2 + 3 = 11, which is `local_echo`. The arguments are not
        // range-checked.
        return switches()[static_cast<std::size_t>(4 * (group - 1) + (number - 1))];
    }
    // Treats the 28 single members as one array starting at `feature_1_1`, so they must stay
    // together and in group order.
    std::span<Byte, feature_switch_count> switches() {
        return std::span<Byte, feature_switch_count>(&feature_1_1, feature_switch_count);
    }
};

// These asserts tie the layout to the file: a member that is moved, added or resized fails the
// build instead of shifting the settings read from a saved file.
static_assert(sizeof(SettingsRecord) == settings_size);
static_assert(offsetof(SettingsRecord, autorepeat) == 0x01);
static_assert(offsetof(SettingsRecord, screen_light) == 0x02);
static_assert(offsetof(SettingsRecord, cursor_block) == 0x03);
static_assert(offsetof(SettingsRecord, ansi_mode) == 0x06);
static_assert(offsetof(SettingsRecord, auto_xon_xoff) == 0x07);
static_assert(offsetof(SettingsRecord, uk_charset) == 0x08);
static_assert(offsetof(SettingsRecord, wraparound) == 0x09);
static_assert(offsetof(SettingsRecord, new_line) == 0x0A);
static_assert(offsetof(SettingsRecord, local_echo) == 0x0B);
static_assert(offsetof(SettingsRecord, print_form_feed) == 0x0C);
static_assert(offsetof(SettingsRecord, print_extent_full) == 0x0D);
static_assert(offsetof(SettingsRecord, two_stop_bits) == 0x0E);
static_assert(offsetof(SettingsRecord, mark_receive_errors) == 0x0F);
static_assert(offsetof(SettingsRecord, backspace_sends_bs) == 0x10);
static_assert(offsetof(SettingsRecord, eot_break) == 0x11);
static_assert(offsetof(SettingsRecord, vt100_identity) == 0x16);
static_assert(offsetof(SettingsRecord, com_port) == 0x17);
static_assert(offsetof(SettingsRecord, status_clock) == 0x1A);
static_assert(offsetof(SettingsRecord, eight_bit_display) == 0x1B);
static_assert(offsetof(SettingsRecord, default_features) == 0x1C);
static_assert(offsetof(SettingsRecord, answerback_delimiter) == 0x38);
static_assert(offsetof(SettingsRecord, answerback_text) == 0x39);
static_assert(offsetof(SettingsRecord, answerback_spare) == 0x4D);
static_assert(offsetof(SettingsRecord, tab_stops) == 0x4E);
static_assert(offsetof(SettingsRecord, line_parameters) == 0x9E);
static_assert(offsetof(SettingsRecord, mode_code) == 0x9F);
static_assert(offsetof(SettingsRecord, version) == 0xA0);
static_assert(offsetof(SettingsRecord, ground_table_ref) == 0xA1);
static_assert(offsetof(SettingsRecord, reserved) == 0xA3);

// line_parameters fields.
inline constexpr Byte speed_bits = 0xE0;
inline constexpr Byte parity_bits = 0x18;
// Kept in step with the `two_stop_bits` switch by `derive_stop_bit_flag`.
inline constexpr Byte two_stop_bits_flag = 0x04;
inline constexpr Byte word_length_bits = 0x03;
// 0x1B, which leaves out the speed and the stop-bit flag.
inline constexpr Byte data_parity_bits = parity_bits | word_length_bits;

// The word that every file written shows in ground_table_ref.
inline constexpr std::array<Byte, 2> ground_table_word{0x85, 0x0D};

// The record the program carries built in.
SettingsRecord built_in_settings();

// The record as exactly 183 bytes in file order.
std::span<Byte, settings_size> settings_image(SettingsRecord& record);
std::span<const Byte, settings_size> settings_image(const SettingsRecord& record);

// Copies a file image over the record, ground_table_ref excepted.
void load_settings_image(SettingsRecord& record, std::span<const Byte, settings_size> image);

void select_tab_default(SettingsRecord& record);

// Start-up overrides that touch the record alone.
void designate_ground_table(SettingsRecord& record);
void derive_stop_bit_flag(SettingsRecord& record);
Byte mode_code_for(const SettingsRecord& record);

} // namespace nelmo::core
