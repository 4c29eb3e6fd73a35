/*
 * Checks the settings record as a byte image and as the source of the terminal's state. The image
 * tests pin down the offsets of the file layout, so a member that is moved or resized fails here
 * before stored files are misread. The others follow the steps that work on a record: loading an
 * image, deriving the stop-bit flag from its switch, and restoring General Default, which also
 * resets parts of the emulator. Several tests first set values that differ from the expected ones,
 * so that a step that does nothing can't pass.
 */
#include "core/settings_record.hpp"
#include "core/terminal.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nelmo::core {
namespace {

// Written out by hand, independent of the record's members, so that a change to the struct can't
// change the expectation with it.
std::vector<Byte> expected_built_in_image() {
    const std::vector<Byte> switches{0xFF, 1, 0, 0, 0xFF, 0xFF, 1,    1,    0, 0, 0,    0,    1, 1,
                                     0,    0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 1, 0};
    std::vector<Byte> image = switches;
    image.insert(image.end(), switches.begin(), switches.end()); // default_features
    image.push_back('.');                                        // answerback_delimiter
    image.insert(image.end(), 20, '.');                          // answerback_text
    image.push_back('.');                                        // answerback_spare
    for (int column = 0; column < 80; ++column) {
        // A stop is 0xFF and stands at columns 8, 16 and so on up to 72; column 0 has none.
        image.push_back(column % 8 == 0 && column != 0 ? 0xFF : 0x00);
    }
    image.push_back(0x46); // line_parameters
    image.push_back(0x00); // mode_code
    image.push_back(0x70); // version
    image.push_back(0x00); // ground_table_ref
    image.push_back(0x00);
    image.insert(image.end(), 20, 0x00); // reserved
    return image;
}

TEST(SettingsRecord, BuiltInImageMatchesTheFileLayoutByteForByte) {
    const SettingsRecord record = built_in_settings();
    const auto image = settings_image(record);
    const auto expected = expected_built_in_image();
    // The parts add up to 28 + 28 + 1 + 20 + 1 + 80 + 1 + 1 + 1 + 2 + 20 = 183 bytes. The
    // assertion stops the test here because the loop below indexes both images up to
    // settings_size.
    ASSERT_EQ(expected.size(), settings_size);
    for (std::size_t offset = 0; offset < settings_size; ++offset) {
        EXPECT_EQ(image[offset], expected[offset]) << "offset 0x" << std::hex << offset;
    }
}

// Addresses are compared, not values, since many switches hold the same value. Groups have four
// switches and both numbers count from 1: group 2, number 3 is offset 4 + 2 = 6, and group 4,
// number 3 is 12 + 2 = 0x0E.
TEST(SettingsRecord, FeatureSwitchAddressesGroupAndNumber) {
    SettingsRecord record = built_in_settings();
    EXPECT_EQ(&record.feature_switch(1, 2), &record.autorepeat);
    EXPECT_EQ(&record.feature_switch(2, 3), &record.ansi_mode);
    EXPECT_EQ(&record.feature_switch(4, 3), &record.two_stop_bits);
    EXPECT_EQ(&record.feature_switch(6, 4), &record.com_port);
    EXPECT_EQ(&record.feature_switch(7, 4), &record.eight_bit_display);
}

TEST(SettingsRecord, LoadingAnImageKeepsTheGroundTableReference) {
    SettingsRecord record = built_in_settings();
    designate_ground_table(record);
    std::array<Byte, settings_size> file{};
    // Offsets 0xA1 and 0xA2 hold the file's own ground table reference, which must be ignored in
    // favour of the one designated above.
    file[0xA1] = 0x12;
    file[0xA2] = 0x34;
    file[0x06] = 0;
    file[0xA0] = 0x70;
    load_settings_image(record, file);
    EXPECT_EQ(record.ground_table_ref, ground_table_word);
    EXPECT_EQ(record.ansi_mode, 0);
    EXPECT_EQ(record.version, 0x70);
    // The built-in value was 0x46, so the 0 shows that the other bytes do come from the file.
    EXPECT_EQ(record.line_parameters, 0);
}

TEST(SettingsRecord, StopBitFlagFollowsTheSwitch) {
    struct Case {
        Byte line_parameters;
        Byte two_stop_bits;
        Byte expected;
    };
    // The flag is bit 0x04 and the other bits must survive: 0x46 without it is 0x42, and 0xE3 with
    // it is 0xE7.
    const Case cases[] = {
        {0x46, 0, 0x42},
        {0x42, 1, 0x46},
        {0xE3, 1, 0xE7},
        {0xE7, 0, 0xE3}
    };
    for (const auto& c : cases) {
        SettingsRecord record = built_in_settings();
        record.line_parameters = c.line_parameters;
        record.two_stop_bits = c.two_stop_bits;
        derive_stop_bit_flag(record);
        EXPECT_EQ(record.line_parameters, c.expected);
    }
}

TEST(SettingsRecord, StartUpWithTheBuiltInRecordGivesOneStopBit) {
    testing::TestTerminal term;
    // The built-in record holds 0x46 with the two-stop-bits switch off. Start-up derives the flag
    // from the switch, which clears bit 0x04.
    EXPECT_EQ(term.t.settings.line_parameters, 0x42);
    EXPECT_EQ(term.t.settings.ground_table_ref, ground_table_word);
    EXPECT_EQ(term.t.settings.mode_code, 0);
}

TEST(SettingsRecord, TabDefaultRestoresStopsEveryEightColumns) {
    SettingsRecord record = built_in_settings();
    record.tab_stops.fill(0);
    // Column 3 has no stop by default, so the test notices a restore that adds the missing stops
    // but leaves extra ones.
    record.tab_stops[3] = tab_stop;
    select_tab_default(record);
    EXPECT_EQ(record.tab_stops, built_in_settings().tab_stops);
}

TEST(GeneralDefault, RestoresSwitchesLineAndTerminalState) {
    testing::TestTerminal term;
    auto& t = term.t;
    auto& s = t.settings;
    // Offset 2 of the stored defaults is screen_light. It is set against the live value, so the 1
    // expected below can come just from default_features, not from a fixed built-in value.
    s.default_features[2] = 1; // a stored General Default with the light screen
    s.screen_light = 0;
    s.wraparound = 1;
    // Going from 0xFB to 0x42 takes more than the stop-bit flag: the whole byte is reset, and then
    // the flag is made to agree with the switch.
    s.line_parameters = 0xFB;
    s.answerback_delimiter = '/';
    s.answerback_text = {'O', 'K', '/', 'x', 'y', 'z', '.', '.', '.', '.',
                         '.', '.', '.', '.', '.', '.', '.', '.', '.', 'q'};
    s.tab_stops.fill(0);
    auto& e = t.emulator;
    e.g0_set = emulation::special_graphics_set;
    e.g1_set = emulation::uk_set;
    e.active_set = emulation::CharsetSlot::g1;
    e.key_table = &keyboard::ansi_application_keys;
    e.base_attribute = 0x0F;
    e.reverse_attribute = 0xF0;
    e.current_attribute = 0x8F;
    e.top_margin = 4;
    e.bottom_margin = 9;
    e.top_limit = 4;
    e.bottom_limit = 9;
    e.auto_print = 1;
    e.printer_controller = 1;
    e.kbd_locked = 1;
    e.saved_cursor = {5, 6};
    e.saved_attribute = 0x70;
    e.cursor_key_mode = 1;
    s.mode_code = 2;

    select_general_default(t);

    EXPECT_EQ(s.screen_light, 1);
    EXPECT_EQ(s.wraparound, 0);
    EXPECT_EQ(s.line_parameters, 0x42);
    EXPECT_EQ(s.answerback_delimiter, '.');
    EXPECT_EQ(s.answerback_text[0], '.');
    EXPECT_EQ(s.answerback_text[1], 'K') << "bytes after the first are left as they are";
    // The first byte is overwritten with the delimiter and the rest of the old text stays in the
    // record, so the bytes behind the delimiter must not be relied on.
    EXPECT_EQ(s.answerback_text[19], 'q');
    EXPECT_EQ(s.tab_stops, built_in_settings().tab_stops);
    EXPECT_EQ(s.mode_code, 2) << "mode_code is not General Default's";
    EXPECT_EQ(e.g0_set, emulation::ascii_set);
    EXPECT_EQ(e.g1_set, emulation::ascii_set);
    EXPECT_EQ(e.active_set, emulation::CharsetSlot::g0);
    // The key table goes back to whatever the current mode uses, not to a fixed table, so
    // mode_key_table has to be right before the call.
    EXPECT_EQ(e.key_table, e.mode_key_table);
    EXPECT_EQ(e.base_attribute, 0x07);
    EXPECT_EQ(e.reverse_attribute, 0x70);
    EXPECT_EQ(e.current_attribute, 0x8F) << "the attribute in force is kept";
    EXPECT_EQ(e.top_margin, 0);
    EXPECT_EQ(e.bottom_margin, 23);
    EXPECT_EQ(e.top_limit, 0);
    EXPECT_EQ(e.bottom_limit, 23);
    EXPECT_EQ(e.auto_print, 0);
    EXPECT_EQ(e.printer_controller, 0);
    EXPECT_EQ(e.kbd_locked, 0);
    EXPECT_EQ(e.saved_cursor, (platform::CursorPosition{0, 0}));
    EXPECT_EQ(e.saved_attribute, 0x70) << "an earlier save still counts as made";
    EXPECT_EQ(e.cursor_key_mode, 0);
}

TEST(GeneralDefault, StopBitFlagAgreesWithTheRestoredSwitch) {
    testing::TestTerminal term;
    // Offset 0x0E is the two-stop-bits switch. The stored switches must be copied before the flag
    // is derived, or the result would be 0x42.
    term.t.settings.default_features[0x0E] = 1;
    select_general_default(term.t);
    EXPECT_EQ(term.t.settings.two_stop_bits, 1);
    EXPECT_EQ(term.t.settings.line_parameters, 0x46);
}

} // namespace
} // namespace nelmo::core
