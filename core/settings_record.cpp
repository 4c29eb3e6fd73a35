/*
 * Builds the default settings record and converts between the record and its file image. The
 * switch and tab tables are worked out at compile time and copied into each new record; the tab
 * table also serves General Default. The remaining functions derive single fields from the
 * switches or set the ground table word, and they change only the record passed in.
 */
#include "core/settings_record.hpp"

#include <algorithm>
#include <cstring>

namespace nelmo::core {

namespace {

// The switches in SET UP B's seven groups of four, in the order of the record.
constexpr Byte built_in_switch_groups[7][4] = {
    {0xFF, 1,    0,    0   }, // 1: -, autorepeat, screen_light, cursor_block
    {0xFF, 0xFF, 1,    1   }, // 2: -, -, ansi_mode, auto_xon_xoff
    {0,    0,    0,    0   }, // 3: uk_charset, wraparound, new_line, local_echo
    {1,    1,    0,    0   }, // 4: print_form_feed, print_extent_full, two_stop_bits, mark_receive_errors
    {0,    0,    0xFF, 0xFF}, // 5: backspace_sends_bs, eot_break, -, -
    {0xFF, 0xFF, 0,    0   }, // 6: -, -, vt100_identity, com_port
    {0xFF, 0xFF, 1,    0   }, // 7: -, -, status_clock, eight_bit_display
};
// A row added or dropped in the table stops the build here, before the flattening below could run
// past the array.
static_assert(sizeof built_in_switch_groups == feature_switch_count);

// Flattens the groups row by row, so group 3 switch 4 lands at index 11, where `local_echo` lies
// in the record.
constexpr std::array<Byte, feature_switch_count> built_in_switches = [] {
    std::array<Byte, feature_switch_count> switches{};
    std::size_t next = 0;
    for (const auto& group : built_in_switch_groups) {
        for (const Byte value : group)
            switches[next++] = value;
    }
    return switches;
}();

// Stops stand at zero-based columns 8, 16 and so on to 72, nine in all; column 0 has none.
constexpr std::array<Byte, 80> built_in_tab_stops = [] {
    std::array<Byte, 80> stops{};
    for (std::size_t column = 8; column < stops.size(); column += 8)
        stops[column] = tab_stop;
    return stops;
}();

} // namespace

SettingsRecord built_in_settings() {
    SettingsRecord record{};
    std::copy(built_in_switches.begin(), built_in_switches.end(), record.switches().begin());
    // The General Default copy starts out equal to the live switches.
    record.default_features = built_in_switches;
    record.answerback_delimiter = '.';
    record.answerback_text.fill('.');
    record.answerback_spare = '.';
    record.tab_stops = built_in_tab_stops;
    // 0x46 is General Default's 0x42 with the stop-bit flag 0x04 added.
    record.line_parameters = 0x46;
    record.mode_code = 0;
    record.version = record_version;
    record.ground_table_ref = {0, 0};
    record.reserved.fill(0);
    return record;
}

// The span is a view, not a copy: writing through it changes the record. It covers the whole
// record because the size is asserted to be 183.
std::span<Byte, settings_size> settings_image(SettingsRecord& record) {
    return std::span<Byte, settings_size>(reinterpret_cast<Byte*>(&record), settings_size);
}

std::span<const Byte, settings_size> settings_image(const SettingsRecord& record) {
    return std::span<const Byte, settings_size>(reinterpret_cast<const Byte*>(&record),
                                                settings_size);
}

// Copies all 183 bytes, then puts back the two of `ground_table_ref`. The version is taken from
// the image as it stands, so checking it is left to the caller.
void load_settings_image(SettingsRecord& record, std::span<const Byte, settings_size> image) {
    const auto kept = record.ground_table_ref;
    std::memcpy(&record, image.data(), settings_size);
    record.ground_table_ref = kept;
}

void select_tab_default(SettingsRecord& record) {
    record.tab_stops = built_in_tab_stops;
}

void designate_ground_table(SettingsRecord& record) {
    record.ground_table_ref = ground_table_word;
}

// Clears bit 2, then sets it from the lowest bit of the switch: 0x46 with the switch at 0 becomes
// 0x42, and 0x42 with the switch at 1 becomes 0x46. The other line parameters stay as they are.
void derive_stop_bit_flag(SettingsRecord& record) {
    record.line_parameters = static_cast<Byte>((record.line_parameters & ~two_stop_bits_flag) |
                                               ((record.two_stop_bits & 1) << 2));
}

// Uses the same test as the key table choice, so every value but 1 counts as VT52 and gives 2.
Byte mode_code_for(const SettingsRecord& record) {
    return record.ansi_mode == 1 ? 0 : 2;
}

} // namespace nelmo::core
