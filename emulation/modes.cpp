// Set and reset mode, SGR, the light and dark screen, the keypad modes, the LEDs and RIS.
// Underline exists only on the monochrome display, and only for text on a black background:
// that is the one kind of cell the monochrome adapter can draw underlined.
#include "emulation/modes.hpp"

#include "core/main_loop.hpp"
#include "core/terminal.hpp"
#include "emulation/cursor.hpp"
#include "emulation/value_table.hpp"
#include "emulation/vt52.hpp"
#include "screen/status_line.hpp"
#include "transfer/transfer_commands.hpp"

#include <algorithm>
#include <cstddef>

namespace nelmo::emulation {

namespace {

constexpr Byte bold_and_blink = platform::bold_bit | platform::blink_bit;

// Whether the parameter loop goes on after a mode: leaving normal operation ends it.
enum class Next : std::uint8_t { go_on, stop };

using ModeHandler = Next (*)(core::Terminal& t);

Next no_mode(core::Terminal&) {
    return Next::go_on;
}

Next lock_keyboard(core::Terminal& t) {
    t.emulator.kbd_locked = 1;
    screen::show_kbd_locked(t, true);
    return Next::go_on;
}

Next unlock_keyboard(core::Terminal& t) {
    t.emulator.kbd_locked = 0;
    screen::show_kbd_locked(t, false);
    return Next::go_on;
}

Next insert_mode_on(core::Terminal& t) {
    t.emulator.insert_mode = 1;
    return Next::go_on;
}

Next insert_mode_off(core::Terminal& t) {
    t.emulator.insert_mode = 0;
    return Next::go_on;
}

Next local_echo_off(core::Terminal& t) {
    t.settings.local_echo = 0;
    return Next::go_on;
}

Next local_echo_on(core::Terminal& t) {
    t.settings.local_echo = 1;
    return Next::go_on;
}

Next new_line_on(core::Terminal& t) {
    t.settings.new_line = 1;
    return Next::go_on;
}

Next new_line_off(core::Terminal& t) {
    t.settings.new_line = 0;
    return Next::go_on;
}

Next cursor_key_mode_on(core::Terminal& t) {
    t.emulator.cursor_key_mode = 1;
    return Next::go_on;
}

Next cursor_key_mode_off(core::Terminal& t) {
    t.emulator.cursor_key_mode = 0;
    return Next::go_on;
}

Next vt52_mode(core::Terminal& t) {
    enter_vt52_mode(t);
    return Next::stop;
}

// The new attributes swap the colours of the old ones and keep their bold and blink bits.
void swap_screen(core::Terminal& t, Byte light) {
    auto& e = t.emulator;
    const Byte base = e.base_attribute;
    const Byte reverse = e.reverse_attribute;
    t.settings.screen_light = light;
    e.base_attribute =
        static_cast<Byte>((reverse & bold_and_blink) | platform::screen_colours(light == 1));
    e.reverse_attribute =
        static_cast<Byte>((base & bold_and_blink) | platform::inverse_colours(light == 1));
    e.current_attribute = e.base_attribute;
    repaint_attributes(t);
}

Next light_screen(core::Terminal& t) {
    if (t.settings.screen_light == 0) swap_screen(t, 1);
    return Next::go_on;
}

Next dark_screen(core::Terminal& t) {
    if (t.settings.screen_light == 1) swap_screen(t, 0);
    return Next::go_on;
}

Next origin_mode_on(core::Terminal& t) {
    t.emulator.top_limit = t.emulator.top_margin;
    home_cursor(t);
    return Next::go_on;
}

Next origin_mode_off(core::Terminal& t) {
    t.emulator.top_limit = 0;
    home_cursor(t);
    return Next::go_on;
}

Next wraparound_on(core::Terminal& t) {
    t.settings.wraparound = 1;
    return Next::go_on;
}

Next wraparound_off(core::Terminal& t) {
    t.settings.wraparound = 0;
    return Next::go_on;
}

Next autorepeat_on(core::Terminal& t) {
    t.settings.autorepeat = 1;
    return Next::go_on;
}

// Keys typed while autorepeat was on are dropped with it.
Next autorepeat_off(core::Terminal& t) {
    t.platform.keyboard().flush();
    t.settings.autorepeat = 0;
    return Next::go_on;
}

Next print_form_feed_on(core::Terminal& t) {
    t.settings.print_form_feed = 1;
    return Next::go_on;
}

Next print_form_feed_off(core::Terminal& t) {
    t.settings.print_form_feed = 0;
    return Next::go_on;
}

Next print_extent_full_on(core::Terminal& t) {
    t.settings.print_extent_full = 1;
    return Next::go_on;
}

Next print_extent_full_off(core::Terminal& t) {
    t.settings.print_extent_full = 0;
    return Next::go_on;
}

Next host_receive(core::Terminal& t) {
    t.transfer.host_requested_receive = 1;
    transfer::receive_file_command(t);
    return Next::stop;
}

Next host_send(core::Terminal& t) {
    t.transfer.host_requested_send = 1;
    transfer::send_file_command(t);
    return Next::stop;
}

using ModeRow = ValueRow<ModeHandler>;

constexpr ModeRow ansi_set_rows[] = {
    {2,  lock_keyboard }, // KAM
    {4,  insert_mode_on}, // IRM
    {12, local_echo_off}, // SRM
    {20, new_line_on   }, // LNM
};

constexpr ModeRow ansi_reset_rows[] = {
    {2,  unlock_keyboard}, // KAM
    {4,  insert_mode_off}, // IRM
    {12, local_echo_on  }, // SRM
    {20, new_line_off   }, // LNM
};

constexpr ModeRow dec_set_rows[] = {
    {1,  cursor_key_mode_on  }, // DECCKM
    {5,  light_screen        }, // DECSCNM
    {6,  origin_mode_on      }, // DECOM
    {7,  wraparound_on       }, // DECAWM
    {8,  autorepeat_on       }, // DECARM
    {18, print_form_feed_on  }, // DECPFF
    {19, print_extent_full_on}, // DECPEX
    {21, host_receive        }, // host-requested receive
    {22, host_send           }, // host-requested send
};

constexpr ModeRow dec_reset_rows[] = {
    {1,  cursor_key_mode_off  }, // DECCKM
    {2,  vt52_mode            }, // DECANM
    {5,  dark_screen          }, // DECSCNM
    {6,  origin_mode_off      }, // DECOM
    {7,  wraparound_off       }, // DECAWM
    {8,  autorepeat_off       }, // DECARM
    {18, print_form_feed_off  }, // DECPFF
    {19, print_extent_full_off}, // DECPEX
};

// SM knows the modes 0-22 and RM 0-20; larger values are ignored.
constexpr std::size_t set_modes = 23;
constexpr std::size_t reset_modes = 21;

constexpr auto ansi_set_table = expand_values<set_modes>(ansi_set_rows, no_mode);
constexpr auto ansi_reset_table = expand_values<reset_modes>(ansi_reset_rows, no_mode);
constexpr auto dec_set_table = expand_values<set_modes>(dec_set_rows, no_mode);
constexpr auto dec_reset_table = expand_values<reset_modes>(dec_reset_rows, no_mode);

bool dec_private(const core::Terminal& t) {
    return t.emulator.intermediates[0] == '?';
}

// The parameters of the sequence in order; the count never reaches beyond the stored ones.
std::size_t parameters_held(const core::Terminal& t) {
    return std::min<std::size_t>(t.emulator.param_count, t.emulator.params.size());
}

template <std::size_t Size>
void run_modes(core::Terminal& t, const std::array<ModeHandler, Size>& table) {
    for (std::size_t i = 0; i < parameters_held(t); ++i) {
        const Byte mode = t.emulator.params[i];
        if (mode >= Size) continue;
        if (table[mode](t) == Next::stop) return;
    }
}

using Rendition = void (*)(core::Terminal& t);

void no_rendition(core::Terminal&) {}

void all_attributes_off(core::Terminal& t) {
    auto& e = t.emulator;
    e.base_attribute &= static_cast<Byte>(~bold_and_blink);
    e.reverse_attribute &= static_cast<Byte>(~bold_and_blink);
    e.current_attribute = e.base_attribute;
}

void mark_all_attributes(core::Terminal& t, Byte bit) {
    auto& e = t.emulator;
    e.current_attribute |= bit;
    e.base_attribute |= bit;
    e.reverse_attribute |= bit;
}

void bold_on(core::Terminal& t) {
    mark_all_attributes(t, platform::bold_bit);
}

void blink_on(core::Terminal& t) {
    mark_all_attributes(t, platform::blink_bit);
}

void erase_and_home(core::Terminal& t) {
    erase_cursor_region(t);
    home_cursor(t);
}

void underline_on(core::Terminal& t) {
    auto& e = t.emulator;
    if (e.display_adapter != platform::monochrome_adapter) return;
    if ((e.current_attribute & platform::reverse_video) != 0) return;
    e.current_attribute =
        static_cast<Byte>((e.current_attribute & 0xF8) | platform::underline_colours);
}

void reverse_on(core::Terminal& t) {
    t.emulator.current_attribute = t.emulator.reverse_attribute;
}

using RenditionRow = ValueRow<Rendition>;

constexpr RenditionRow rendition_rows[] = {
    {0, all_attributes_off},
    {1, bold_on           },
    {2, erase_and_home    }, // not an attribute
    {4, underline_on      },
    {5, blink_on          },
    {7, reverse_on        },
};

constexpr auto rendition_table = expand_values<8>(rendition_rows, no_rendition);

} // namespace

void set_mode(core::Terminal& t, std::uint8_t) {
    if (dec_private(t)) {
        run_modes(t, dec_set_table);
    } else {
        run_modes(t, ansi_set_table);
    }
}

void reset_mode(core::Terminal& t, std::uint8_t) {
    if (dec_private(t)) {
        run_modes(t, dec_reset_table);
    } else {
        run_modes(t, ansi_reset_table);
    }
}

void select_graphic_rendition(core::Terminal& t, std::uint8_t) {
    for (std::size_t i = 0; i < parameters_held(t); ++i) {
        const Byte value = t.emulator.params[i];
        if (value < rendition_table.size()) rendition_table[value](t);
    }
}

void load_leds(core::Terminal& t, std::uint8_t) {
    for (std::size_t i = 0; i < parameters_held(t); ++i) {
        screen::show_led(t, t.emulator.params[i]);
    }
}

void keypad_application_mode(core::Terminal& t, std::uint8_t) {
    t.emulator.key_table = &keyboard::ansi_application_keys;
    screen::show_keypad_mode(t, true);
    t.emulator.cursor_key_mode = 0;
}

void keypad_numeric_mode(core::Terminal& t, std::uint8_t) {
    t.emulator.key_table = &keyboard::ansi_numeric_keys;
    screen::show_keypad_mode(t, false);
    t.emulator.cursor_key_mode = 0;
}

void reset_to_initial_state(core::Terminal& t, std::uint8_t) {
    core::restart_terminal(t);
}

void apply_screen_attributes(core::Terminal& t) {
    auto& e = t.emulator;
    const bool light = t.settings.screen_light == 1;
    e.current_attribute = platform::screen_colours(light);
    e.base_attribute = e.current_attribute;
    e.reverse_attribute = platform::inverse_colours(light);
}

void repaint_attributes(core::Terminal& t) {
    const Byte colours = platform::screen_colours(t.settings.screen_light == 1);
    for (int row = 0; row <= platform::last_terminal_row; ++row) {
        for (int column = 0; column < platform::screen_columns; ++column) {
            auto& cell = t.video.cell(screen::terminal_page, row, column);
            cell.attribute = static_cast<Byte>((cell.attribute & bold_and_blink) | colours);
        }
    }
}

} // namespace nelmo::emulation
