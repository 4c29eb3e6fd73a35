// SET UP B: line speed, data bits and parity, the 28 feature switches and the Answerback
// Message. Values that only a file from elsewhere can hold are shown as unknown rather than
// left as last drawn: a switch byte other than 0, 1 or 0xFF as "?", a data/parity pair that
// is none of the six as "??".
#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "screen/local_screen.hpp"
#include "setup/setup_pages.hpp"
#include "setup/setup_screen.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace nelmo::setup {

namespace {

namespace scan = platform::scan;

constexpr int line_row = 20;
constexpr int pinned_row = 21;
constexpr int parity_column = 3;
constexpr int speed_column = 14;
constexpr int switch_row = 23;
constexpr int port_digit_column = 27;
constexpr int first_switch_column = 3;
// One past the last switch: 3 + 6 * 7 + 4 = 49. `switch_at` uses it as an exclusive bound and
// `next_group` as its last stop.
constexpr int past_switch_columns = 49;
constexpr int group_width = 7;
constexpr std::uint8_t prompt_attribute = 0xF0;
constexpr std::uint8_t unprintable_glyph = 0x04;
constexpr std::size_t answerback_length = 20;

constexpr std::string_view top_text = "NELMO SET UP B\r\n"
                                      "To exit press ESC\r\n"
                                      "\r\n"
                                      "\r\n"
                                      "\r\n"
                                      "Menu:\r\n"
                                      " 5     Go To SET UP A\r\n"
                                      " 6     Toggle Feature 1/0 at Cursor Position\r\n"
                                      " 7     Select Modem Speed\r\n"
                                      " Shift P       Select Data/Parity Bits\r\n"
                                      " Shift A       Set Answerback Message\r\n"
                                      "\r\n"
                                      "Emulating a VT102 Terminal$";

// Row 0 of this text is screen row 18. `bottom_rows` overwrites the dashes and the port digit by
// column, so moving any of them means changing the column constants with it.
constexpr std::string_view bottom_text = "     V7.X      MODEM :  COM1           PRINTER\r\n"
                                         "\r\n"
                                         " P=--     T/R=----    FDXA               LPT1\r\n"
                                         "\r\n"
                                         "\r\n"
                                         " 1 ---- 2 ---- 3 ---- 4 ---- 5 ---- 6 ---- 7 ----$";

// Indexed by the top three bits of `line_parameters`. Each text is four characters wide, to fill
// the whole T/R field.
constexpr std::array<std::string_view, 8> speed_texts{" 110", " 150", " 300", " 600",
                                                      "1200", "2400", "4800", "9600"};

struct DataParity {
    std::uint8_t code; // bits 4-3 and 1-0 of line_parameters
    std::string_view text;
};

// The order here is the order in which the P key steps; after the last entry comes the first.
constexpr std::array<DataParity, 6> data_parity_steps{
    {
     {0x0A, "7O"},
     {0x1A, "7E"},
     {0x02, "7N"},
     {0x0B, "8O"},
     {0x1B, "8E"},
     {0x03, "8N"},
     }
};

// Each name is five characters, VT52 padded with a blank, since `top_rows` replaces exactly five
// and a shorter name would pull the rest of the row to the left. An `ansi_mode` other than 0 or 1
// gives VT102.
std::string_view terminal_name(const core::SettingsRecord& s) {
    if (s.ansi_mode == 0) return "VT52 ";
    return s.ansi_mode == 1 && s.vt100_identity == 1 ? "VT100" : "VT102";
}

std::string_view speed_text(std::uint8_t line_parameters) {
    return speed_texts[static_cast<std::size_t>(line_parameters >> 5)];
}

// The speed bits are masked off before the search: 0xE3 leaves 0x03, which is step 5, 8N. A pair
// outside the table gives nothing, and the callers decide what to do then.
std::optional<std::size_t> data_parity_step(std::uint8_t line_parameters) {
    const auto code = static_cast<std::uint8_t>(line_parameters & core::data_parity_bits);
    const auto found = std::find_if(data_parity_steps.begin(), data_parity_steps.end(),
                                    [code](const DataParity& d) { return d.code == code; });
    if (found == data_parity_steps.end()) return std::nullopt;
    return static_cast<std::size_t>(found - data_parity_steps.begin());
}

char switch_char(std::uint8_t value) {
    switch (value) {
    case 0: return '0';
    case 1: return '1';
    case core::no_switch: return 'X';
    default: return '?';
    }
}

// The switch index (0-27) shown in a column of row 23, if any.
std::optional<int> switch_at(int column) {
    if (column < first_switch_column || column >= past_switch_columns) return std::nullopt;
    const int offset = column - first_switch_column;
    // Positions 4 to 6 of a group are the gap and the next group's number. Column 12 has offset 9,
    // so it is position 2 of group 1, switch 6; column 7 has offset 4 and shows none.
    const int number = offset % group_width;
    if (number >= 4) return std::nullopt;
    return offset / group_width * 4 + number;
}

// The inverse of `switch_at`: switch 6 gives 3 + 7 + 2 = 12.
int switch_column(int index) {
    return first_switch_column + index / 4 * group_width + index % 4;
}

std::string top_rows(const core::SettingsRecord& s) {
    std::string text(top_text);
    text.replace(text.size() - std::string_view("VT102 Terminal$").size(), 5, terminal_name(s));
    return text;
}

std::string bottom_rows(core::Terminal& t) {
    auto& s = t.settings;
    std::string text(bottom_text);
    const auto row_start = [&text](int row) {
        std::size_t at = 0;
        for (int r = 0; r < row; ++r)
            at = text.find("\r\n", at) + 2;
        return at;
    };
    text[row_start(0) + port_digit_column] = t.setup.com_port_digit;
    const std::size_t line = row_start(line_row - 18);
    const auto step = data_parity_step(s.line_parameters);
    text.replace(line + parity_column, 2, step ? data_parity_steps[*step].text : "??");
    text.replace(line + speed_column, 4, speed_text(s.line_parameters));
    // Row 3 of the text is empty, so the insertion makes up the whole row. It shifts all that
    // follows, so the offset of the switch row must be looked up after it.
    if (const std::string pinned = t.line().command_line_settings(); !pinned.empty()) {
        text.insert(row_start(pinned_row - 18),
                    " Line " + pinned + " from the command line" + " (stored: P= and T/R= above)");
    }
    const std::size_t switches = row_start(switch_row - 18);
    for (int index = 0; index < core::feature_switch_count; ++index) {
        text[switches + static_cast<std::size_t>(switch_column(index))] =
            switch_char(s.switches()[static_cast<std::size_t>(index)]);
    }
    return text;
}

void draw_top_rows(core::Terminal& t) {
    screen::draw_setup_text(t, t.setup.setup_page, 0, 0, top_rows(t.settings));
}

void write_text(core::Terminal& t, int row, int column, std::string_view text,
                std::uint8_t attribute) {
    for (const char c : text) {
        write_cell(t, row, column++, static_cast<std::uint8_t>(c), attribute);
    }
}

// The result of a key handler is the screen to go on with. `SetupScreen::left` says that set-up
// was left; the handler `left` below moves the cursor.
SetupScreen leave(core::Terminal&) {
    return SetupScreen::left;
}

SetupScreen go_to_setup_a(core::Terminal& t) {
    draw_setup_a(t);
    return SetupScreen::a;
}

// Carries a toggle over to the state that depends on it. The switch is recognised by the address
// of its field, which requires `switches()` to refer to the settings record itself and not to a
// copy.
void after_toggle(core::Terminal& t, int index, std::uint8_t value) {
    auto& s = t.settings;
    const auto* const field = &s.switches()[static_cast<std::size_t>(index)];
    if (field == &s.two_stop_bits) {
        // Flipped, not set from `value`, so it relies on the flag and the switch agreeing
        // beforehand.
        s.line_parameters ^= core::two_stop_bits_flag;
    } else if (field == &s.ansi_mode || field == &s.vt100_identity) {
        // The terminal name in the top rows depends on both switches. The column is saved and set
        // again so that the cursor stays on the switch just toggled.
        const int column = cursor_column(t);
        draw_top_rows(t);
        move_to_column(t, column);
    } else if (field == &s.uk_charset) {
        const auto set = value == 1 ? emulation::uk_set : emulation::ascii_set;
        t.emulator.g0_set = set;
        t.emulator.g1_set = set;
    }
}

SetupScreen toggle_switch(core::Terminal& t) {
    const int column = cursor_column(t);
    const auto index = switch_at(column);
    if (!index) {
        core::beep(t);
        return SetupScreen::b;
    }
    auto& value = t.settings.switches()[static_cast<std::size_t>(*index)];
    if (value == core::no_switch) {
        core::beep(t);
        return SetupScreen::b;
    }
    // A value shown as ? becomes 0. The new value must be stored before `after_toggle`, whose
    // redraw of the top rows reads it from the settings.
    value = value == 0 ? 1 : 0;
    write_cell(t, switch_row, column, static_cast<std::uint8_t>(switch_char(value)),
               changed_attribute);
    after_toggle(t, *index, value);
    return SetupScreen::b;
}

SetupScreen next_speed(core::Terminal& t) {
    auto& lp = t.settings.line_parameters;
    // 9600 is 0xE0; adding 0x20 gives 0x100, which leaves 0 in a byte, so the speed wraps round to
    // 110.
    const auto speed = static_cast<std::uint8_t>((lp + 0x20) & core::speed_bits);
    write_text(t, line_row, speed_column, speed_text(speed), changed_attribute);
    lp = static_cast<std::uint8_t>((lp & ~core::speed_bits) | speed);
    move_to_column(t, 0);
    return SetupScreen::b;
}

SetupScreen next_data_parity(core::Terminal& t) {
    auto& lp = t.settings.line_parameters;
    if (const auto step = data_parity_step(lp)) {
        // From 8N, step 5, (5 + 1) % 6 gives 0, so 7O follows.
        const auto& next = data_parity_steps[(*step + 1) % data_parity_steps.size()];
        write_text(t, line_row, parity_column, next.text, changed_attribute);
        lp = static_cast<std::uint8_t>((lp & ~core::data_parity_bits) | next.code);
    }
    move_to_column(t, 0);
    return SetupScreen::b;
}

// An ordinary key; each extended key beeps and is skipped.
std::uint8_t read_entry_char(core::Terminal& t) {
    for (;;) {
        const auto key = core::read_checked_key(t);
        if (!key.extended()) return key.code;
        core::beep(t);
    }
}

void write_entry_char(core::Terminal& t, std::uint8_t code) {
    write_at_cursor(t, code, changed_attribute);
    move_to_column(t, std::min(cursor_column(t) + 1, last_column));
}

// The first key becomes the delimiter, and the text ends when it is typed again or after 20
// characters. The keys /AB/ store A, B and / in the first three cells, and the cells after them
// keep their earlier contents. Escape and carriage return are ordinary keys here, stored as text
// instead of ending the entry.
SetupScreen answerback_entry(core::Terminal& t) {
    auto& s = t.settings;
    screen::draw_setup_text(t, t.setup.setup_page, cursor_row, 0, "A= ", prompt_attribute);
    const std::uint8_t delimiter = read_entry_char(t);
    s.answerback_delimiter = delimiter;
    write_entry_char(t, delimiter);
    for (std::size_t i = 0; i < answerback_length; ++i) {
        const std::uint8_t code = read_entry_char(t);
        s.answerback_text[i] = code;
        // Only the echo is replaced; the stored code stays as typed.
        write_entry_char(t, code >= 0x20 && code <= 0x7F ? code : unprintable_glyph);
        if (code == delimiter) break;
    }
    draw_setup_b(t);
    return SetupScreen::b;
}

SetupScreen to_column_0(core::Terminal& t) {
    move_to_column(t, 0);
    return SetupScreen::b;
}

// To the first switch group on the right, or just past the last group.
SetupScreen next_group(core::Terminal& t) {
    const int column = cursor_column(t);
    if (column >= past_switch_columns) return SetupScreen::b;
    int target = first_switch_column;
    // Groups start at columns 3, 10, 17 and so on up to 45. From column 5 the target is 10; from
    // column 46 it is 52, which the minimum brings back to 49.
    while (target <= column)
        target += group_width;
    move_to_column(t, std::min(target, past_switch_columns));
    return SetupScreen::b;
}

SetupScreen right(core::Terminal& t) {
    cursor_right(t);
    return SetupScreen::b;
}

SetupScreen left(core::Terminal& t) {
    cursor_left(t);
    return SetupScreen::b;
}

// Ordinary keys are listed by character with scan code 0, extended keys by scan code with
// character 0.
constexpr SetupKeyRow setup_b_keys[] = {
    {escape,          0,             leave           },
    {0,               scan::ctrl_f1, leave           },
    {'5',             0,             go_to_setup_a   },
    {'6',             0,             toggle_switch   },
    {'7',             0,             next_speed      },
    {'P',             0,             next_data_parity},
    {'A',             0,             answerback_entry},
    {carriage_return, 0,             to_column_0     },
    {horizontal_tab,  0,             next_group      },
    {space,           0,             right           },
    {0,               scan::right,   right           },
    {0,               scan::left,    left            },
};

} // namespace

// Clearing has to come first, as it would wipe the rows drawn here. The cursor ends in column 0,
// which shows no switch, so the 6 key beeps until the cursor is moved.
void draw_setup_b(core::Terminal& t) {
    clear_setup_rows(t, 0, platform::screen_rows - 1);
    draw_top_rows(t);
    screen::draw_setup_text(t, t.setup.setup_page, 18, 0, bottom_rows(t));
    move_to_column(t, 0);
}

SetupScreen setup_b_key(core::Terminal& t, platform::Key key) {
    return dispatch_setup_key(t, setup_b_keys, key, SetupScreen::b);
}

} // namespace nelmo::setup
