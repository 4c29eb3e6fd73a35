// The SET UP command (entering, the key loop over both screens, leaving with the changes
// applied) and SET UP A. A store that saves nothing says so on row 20 of SET UP A, naming
// the reason with the texts the start-up uses for the same failures.
#include "setup/setup_screen.hpp"
#include "screen/local_screen.hpp"

#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/modes.hpp"
#include "screen/status_line.hpp"
#include "screen/text_screen.hpp"
#include "serial/serial_port.hpp"
#include "setup/setup_pages.hpp"
#include "setup/user_memory.hpp"

#include <string>

namespace nelmo::setup {

namespace {

namespace scan = platform::scan;

// Directly below cursor_row 22, so the ruler digits stand under the tab marks.
constexpr int ruler_row = 23;
constexpr int store_message_row = 20;

// Drawn from row 0, the fourteen lines fill rows 0 to 13 and stay clear of the store message on
// row 20 and the tab line and ruler on rows 22 and 23.
constexpr std::string_view setup_a_text =
    "NELMO SET UP A\r\n"
    "To exit press ESC\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "Menu:\r\n"
    " 0     Reset and Return To Emulator\r\n"
    " 2     Set/Clear Tab At Cursor Position\r\n"
    " 3     Clear All Tabs\r\n"
    " 5     Go To SET UP B\r\n"
    " Shift S       Store SET UP Data Into USER MEMORY\r\n"
    " Shift R       Reset (Read SET UP Data From USER MEMORY)\r\n"
    " Shift D       Select General Default\r\n"
    " Shift T       Select Tab Default$";

// Shows the last digit of the column number counted from 1, with alternate tens in reverse video:
// column 0 gives 1, column 9 gives 0, and column 10 gives 1 in reverse because 10 / 10 is odd.
void draw_ruler(core::Terminal& t) {
    for (int column = 0; column <= last_column; ++column) {
        const auto digit = static_cast<std::uint8_t>('0' + (column + 1) % 10);
        const bool reverse = (column / 10) % 2 == 1;
        write_cell(t, ruler_row, column, digit, reverse ? changed_attribute : text_attribute);
    }
}

// Rebuilds row 22 from the settings. Blanking first removes the T of a stop that is gone, and the
// reverse-video marks left by toggle_tab return to normal video. The cursor always ends at column
// 0.
void draw_tab_line(core::Terminal& t) {
    clear_setup_rows(t, cursor_row, cursor_row);
    for (int column = 0; column <= last_column; ++column) {
        if (t.settings.tab_stops[static_cast<std::size_t>(column)] != 0) {
            write_cell(t, cursor_row, column, 'T', text_attribute);
        }
    }
    move_to_column(t, 0);
}

SetupScreen leave(core::Terminal&) {
    return SetupScreen::left;
}

// Needs no redraw of the tab line: the returned value ends the loop in run_setup, and leave_setup
// then applies whatever the settings hold.
SetupScreen recall_and_leave(core::Terminal& t) {
    recall_user_memory(t);
    return SetupScreen::left;
}

SetupScreen toggle_tab(core::Terminal& t) {
    auto& stop = t.settings.tab_stops[static_cast<std::size_t>(cursor_column(t))];
    const bool was_set = stop == core::tab_stop;
    stop = was_set ? 0 : core::tab_stop;
    // A cleared stop becomes a reverse-video blank, so the change stays visible until
    // draw_tab_line rebuilds the row. The cursor stays put, so a second press undoes the first.
    write_at_cursor(t, was_set ? ' ' : 'T', changed_attribute);
    return SetupScreen::a;
}

SetupScreen clear_all_tabs(core::Terminal& t) {
    t.settings.tab_stops.fill(0);
    draw_tab_line(t);
    return SetupScreen::a;
}

SetupScreen go_to_setup_b(core::Terminal& t) {
    draw_setup_b(t);
    return SetupScreen::b;
}

SetupScreen store(core::Terminal& t) {
    const auto outcome = store_user_memory(t);
    // Removes the message of an earlier failed store; after a successful one the row simply stays
    // blank.
    clear_setup_rows(t, store_message_row, store_message_row);
    if (outcome != transfer::WriteOutcome::written) {
        core::beep(t);
        screen::draw_setup_text(t, t.setup.setup_page, store_message_row, 0,
                                transfer::store_failure_text(outcome, user_memory_texts));
    }
    draw_tab_line(t);
    return SetupScreen::a;
}

// The redraw is needed even when the user cancels: the retry prompt of recall_user_memory is
// written on row 22, over the tab marks.
SetupScreen recall(core::Terminal& t) {
    recall_user_memory(t);
    draw_tab_line(t);
    return SetupScreen::a;
}

SetupScreen general_default(core::Terminal& t) {
    core::select_general_default(t);
    draw_tab_line(t);
    return SetupScreen::a;
}

SetupScreen tab_default(core::Terminal& t) {
    core::select_tab_default(t.settings);
    draw_tab_line(t);
    return SetupScreen::a;
}

SetupScreen to_column_0(core::Terminal& t) {
    move_to_column(t, 0);
    return SetupScreen::a;
}

// To the next stop on the right, or to the last column when there is none.
SetupScreen next_tab(core::Terminal& t) {
    int column = cursor_column(t);
    // Without this return the loop below would step past the last column before testing its bound.
    if (column == last_column) return SetupScreen::a;
    // Steps before it tests, so a stop under the cursor is not found again. With stops at 8 and 16
    // only, column 8 leads to 16, and 16 leads to last_column. The bound is tested before the
    // array is read.
    do {
        ++column;
    } while (column < last_column &&
             t.settings.tab_stops[static_cast<std::size_t>(column)] != core::tab_stop);
    move_to_column(t, column);
    return SetupScreen::a;
}

SetupScreen right(core::Terminal& t) {
    cursor_right(t);
    return SetupScreen::a;
}

SetupScreen left(core::Terminal& t) {
    cursor_left(t);
    return SetupScreen::a;
}

// Letters match by exact code, so 's' finds no row and beeps where 'S' stores. Two keys may share
// an action, as space and the right arrow do.
constexpr SetupKeyRow setup_a_keys[] = {
    {escape,          0,             leave           },
    {0,               scan::ctrl_f1, leave           },
    {'0',             0,             recall_and_leave},
    {'2',             0,             toggle_tab      },
    {'3',             0,             clear_all_tabs  },
    {'5',             0,             go_to_setup_b   },
    {'S',             0,             store           },
    {'R',             0,             recall          },
    {'D',             0,             general_default },
    {'T',             0,             tab_default     },
    {carriage_return, 0,             to_column_0     },
    {horizontal_tab,  0,             next_tab        },
    {space,           0,             right           },
    {0,               scan::right,   right           },
    {0,               scan::left,    left            },
};

// Leaving: the terminal page and cursor back, then every change applied in this order.
void leave_setup(core::Terminal& t, std::uint8_t line_parameters, std::uint8_t screen_light) {
    auto& video = t.video;
    screen::show_terminal_page(t);
    // Disk work during SET UP refreshes this position in finish_disk_access, so it can differ from
    // the one run_setup saved.
    const auto saved = t.setup.saved_terminal_cursor;
    video.set_cursor(screen::terminal_page, saved.row, saved.column);
    // When both share one page, SET UP has overwritten the terminal text, so the page is blanked
    // and the cursor goes home instead of to the saved position.
    if (t.setup.setup_page == screen::terminal_page) {
        video.scroll_up(platform::Window{}, 0, text_attribute);
        video.set_cursor(screen::terminal_page, 0, 0);
    }

    // Read after the possible move home, so the last line of this function puts back the right
    // position whatever the steps between do to the cursor.
    const auto cursor = video.get_cursor(screen::terminal_page);
    auto& s = t.settings;
    auto& e = t.emulator;
    // Compared with the value on entry, so a setting changed and changed back causes no repaint.
    // The line parameters below follow the same rule and spare the port a needless restart.
    if (s.screen_light != screen_light) {
        emulation::apply_screen_attributes(t);
        emulation::repaint_attributes(t);
    }
    if (s.line_parameters != line_parameters) serial::init_serial_port(t);
    const bool ansi = s.ansi_mode == 1;
    s.mode_code = core::mode_code_for(s);
    // Both pointers go to the numeric table of the chosen mode, whichever table was in use before
    // SET UP.
    e.key_table = ansi ? &keyboard::ansi_numeric_keys : &keyboard::vt52_numeric_keys;
    e.mode_key_table = e.key_table;
    screen::draw_status_line(t);
    screen::apply_cursor_shape(t);
    video.set_cursor(screen::terminal_page, cursor.row, cursor.column);
}

} // namespace

// The tab line comes last because it leaves the cursor on row 22 at column 0, ready for the first
// key.
void draw_setup_a(core::Terminal& t) {
    clear_setup_rows(t, 0, platform::screen_rows - 1);
    screen::draw_setup_text(t, t.setup.setup_page, 0, 0, setup_a_text);
    draw_ruler(t);
    draw_tab_line(t);
}

SetupScreen setup_a_key(core::Terminal& t, platform::Key key) {
    return dispatch_setup_key(t, setup_a_keys, key, SetupScreen::a);
}

// The key actions edit the live settings, so leaving by ESC keeps the changes too. The two old
// values are copied before the first key so that leave_setup can tell what changed. The cursor is
// saved before drawing, since SET UP may use the terminal page itself.
void run_setup(core::Terminal& t) {
    const std::uint8_t line_parameters = t.settings.line_parameters;
    const std::uint8_t screen_light = t.settings.screen_light;
    t.setup.saved_terminal_cursor = t.video.get_cursor(screen::terminal_page);
    t.video.select_page(t.setup.setup_page);
    draw_setup_a(t);
    auto screen = SetupScreen::a;
    while (screen != SetupScreen::left) {
        const auto key = core::read_checked_key(t);
        // The loop draws nothing on a switch: go_to_setup_b draws its screen before returning b,
        // and the next key then goes to setup_b_key.
        screen = screen == SetupScreen::a ? setup_a_key(t, key) : setup_b_key(t, key);
    }
    leave_setup(t, line_parameters, screen_light);
}

} // namespace nelmo::setup
