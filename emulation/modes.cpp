// Set and reset mode, SGR, the light and dark screen, the keypad modes, the LEDs and RIS.
// Underline exists only on the monochrome display, and only for text on a black background:
// that is the one kind of cell the monochrome adapter can draw underlined.
#include "emulation/modes.hpp"

#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/colours.hpp"
#include "emulation/cursor.hpp"
#include "emulation/vt52.hpp"
#include "screen/status_line.hpp"
#include "screen/text_screen.hpp"

#include <algorithm>
#include <cstddef>

namespace nelmo::emulation {

namespace {

constexpr Byte bold_and_blink = platform::bold_bit | platform::blink_bit;

// Whether the parameter loop goes on after a mode: leaving normal operation ends it.
enum class Next : std::uint8_t { go_on, stop };

// One handler per mode: `on` for SM, off for RM.
using ModeHandler = Next (*)(core::Terminal& t, bool on);

Byte flag(bool on) {
    return on ? 1 : 0;
}

Next no_mode(core::Terminal&, bool) {
    return Next::go_on;
}

// The modes that are no more than their flag, in the settings or in the emulator's state.
template <Byte core::SettingsRecord::*setting> Next setting_mode(core::Terminal& t, bool on) {
    t.settings.*setting = flag(on);
    return Next::go_on;
}

template <Byte EmulatorState::*field> Next state_mode(core::Terminal& t, bool on) {
    t.emulator.*field = flag(on);
    return Next::go_on;
}

Next keyboard_action(core::Terminal& t, bool on) {
    t.emulator.kbd_locked = flag(on);
    screen::show_kbd_locked(t, on);
    return Next::go_on;
}

// Set means the host echoes: the terminal's own echo goes off.
Next send_receive(core::Terminal& t, bool on) {
    t.settings.local_echo = flag(!on);
    return Next::go_on;
}

// Only the reset does something: it leaves ANSI mode for VT52 mode.
Next ansi_mode(core::Terminal& t, bool on) {
    if (on) return Next::go_on;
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

// Light on set, dark on reset; a screen already so stays as it is.
Next screen_mode(core::Terminal& t, bool on) {
    if (t.settings.screen_light == flag(!on)) swap_screen(t, flag(on));
    return Next::go_on;
}

Next origin_mode(core::Terminal& t, bool on) {
    t.emulator.top_limit = on ? t.emulator.top_margin : Byte{0};
    home_cursor(t);
    return Next::go_on;
}

// Keys typed while autorepeat was on are dropped when it goes off.
Next autorepeat(core::Terminal& t, bool on) {
    if (!on) t.platform.keyboard().flush();
    t.settings.autorepeat = flag(on);
    return Next::go_on;
}

// The host asks for a transfer with the set; RM never reaches these modes.
Next host_receive(core::Terminal& t, bool on) {
    if (!on) return Next::go_on;
    t.transfer.host_requested_receive = 1;
    t.hooks.receive_file_command(t);
    return Next::stop;
}

Next host_send(core::Terminal& t, bool on) {
    if (!on) return Next::go_on;
    t.transfer.host_requested_send = 1;
    t.hooks.send_file_command(t);
    return Next::stop;
}

using ModeRow = core::KeyRow<ModeHandler>;

constexpr ModeRow ansi_rows[] = {
    {2,  keyboard_action                              }, // KAM
    {4,  state_mode<&EmulatorState::insert_mode>      }, // IRM
    {12, send_receive                                 }, // SRM
    {20, setting_mode<&core::SettingsRecord::new_line>}, // LNM
};

constexpr ModeRow dec_rows[] = {
    {1,  state_mode<&EmulatorState::cursor_key_mode>           }, // DECCKM
    {2,  ansi_mode                                             }, // DECANM
    {5,  screen_mode                                           }, // DECSCNM
    {6,  origin_mode                                           }, // DECOM
    {7,  setting_mode<&core::SettingsRecord::wraparound>       }, // DECAWM
    {8,  autorepeat                                            }, // DECARM
    {18, setting_mode<&core::SettingsRecord::print_form_feed>  }, // DECPFF
    {19, setting_mode<&core::SettingsRecord::print_extent_full>}, // DECPEX
    {21, host_receive                                          }, // host-requested receive
    {22, host_send                                             }, // host-requested send
};

// SM knows the modes 0-22 and RM 0-20; larger values are ignored.
constexpr std::size_t set_modes = 23;
constexpr std::size_t reset_modes = 21;

constexpr auto ansi_table = core::build_table<set_modes>(ansi_rows, no_mode);
constexpr auto dec_table = core::build_table<set_modes>(dec_rows, no_mode);

bool dec_private(const core::Terminal& t) {
    return t.emulator.intermediates[0] == '?';
}

// The parameters of the sequence in order; the count never reaches beyond the stored ones.
std::size_t parameters_held(const core::Terminal& t) {
    return std::min<std::size_t>(t.emulator.param_count, t.emulator.params.size());
}

void run_modes(core::Terminal& t, bool on) {
    const auto& table = dec_private(t) ? dec_table : ansi_table;
    const std::size_t known = on ? set_modes : reset_modes;
    for (std::size_t i = 0; i < parameters_held(t); ++i) {
        const Byte mode = t.emulator.params[i];
        if (mode >= known) continue;
        if (table[mode](t, on) == Next::stop) return;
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

using RenditionRow = core::KeyRow<Rendition>;

constexpr RenditionRow rendition_rows[] = {
    {0, all_attributes_off},
    {1, bold_on           },
    {2, erase_and_home    }, // not an attribute
    {4, underline_on      },
    {5, blink_on          },
    {7, reverse_on        },
};

constexpr auto rendition_table = core::build_table<8>(rendition_rows, no_rendition);

void apply_rendition(core::Terminal& t, Byte value) {
    if (value < rendition_table.size()) rendition_table[value](t);
}

// Whether SGR sets colours: a host of today asked for them and the display shows them.
bool shows_colours(const core::Terminal& t) {
    return t.host.colour && t.emulator.display_adapter != platform::monochrome_adapter;
}

} // namespace

void set_mode(core::Terminal& t, std::uint8_t) {
    run_modes(t, true);
}

void reset_mode(core::Terminal& t, std::uint8_t) {
    run_modes(t, false);
}

void select_graphic_rendition(core::Terminal& t, std::uint8_t) {
    if (shows_colours(t)) {
        select_colour_rendition(t);
        return;
    }
    // A single parameter, the most common, is run on its own, without the loop.
    if (parameters_held(t) == 1) {
        apply_rendition(t, t.emulator.params[0]);
        return;
    }
    select_renditions(t);
}

void select_renditions(core::Terminal& t) {
    // No rendition changes the parameters.
    const std::size_t held = parameters_held(t);
    for (std::size_t i = 0; i < held; ++i)
        apply_rendition(t, t.emulator.params[i]);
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
    t.hooks.restart_terminal(t);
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
