// Row 24. Every write keeps the cursor where the emulator left it, so indicators can change in
// the middle of terminal output. The periodic refreshes compare one cached byte each and touch
// the screen only on change; the clock is redrawn when the tick counter's high nibble moves.
#include "screen/status_line.hpp"

#include "core/terminal.hpp"
#include "keyboard/key_tables.hpp"

namespace nelmo::screen {

namespace {

constexpr std::uint8_t status_attribute = 0x07;
constexpr std::uint8_t lock_bits =
    platform::scroll_lock_bit | platform::num_lock_bit | platform::caps_lock_bit;
constexpr std::uint8_t tick_nibble = 0xF0;

constexpr std::uint8_t carrier_detect = 0x80;
constexpr std::uint8_t data_set_ready = 0x20;
constexpr std::uint8_t clear_to_send = 0x10;

constexpr int lock_column = 25;
constexpr int clock_column = 50;
constexpr int modem_column = 59;
constexpr int kbd_locked_column = 14;
constexpr int keypad_mark_column = 40;
constexpr int xoff_mark_column = 41;
constexpr int capture_column = 45;

constexpr std::uint8_t keypad_application_mark = 0xE0;

class CursorKept {
  public:
    explicit CursorKept(core::Terminal& t)
        : video_(t.video), saved_(t.video.get_cursor(terminal_page)) {}
    CursorKept(const CursorKept&) = delete;
    CursorKept& operator=(const CursorKept&) = delete;
    ~CursorKept() { video_.set_cursor(terminal_page, saved_.row, saved_.column); }

  private:
    platform::VideoMemory& video_;
    platform::CursorPosition saved_;
};

void put_two_digits(char* at, int value) {
    const int bounded = value < 0 ? 0 : value % 100;
    at[0] = static_cast<char>('0' + bounded / 10);
    at[1] = static_cast<char>('0' + bounded % 10);
}

void draw_clock(core::Terminal& t) {
    const auto now = t.platform.clock().time_of_day();
    auto& text = t.status.clock_text;
    put_two_digits(&text[0], now.hours);
    text[2] = ':';
    put_two_digits(&text[3], now.minutes);
    text[5] = ':';
    put_two_digits(&text[6], now.seconds);
    write_status_text(t, clock_column, std::string_view(text.data(), text.size()));
}

void draw_modem_lines(core::Terminal& t, std::uint8_t modem_status) {
    write_status_text(t, modem_column, "          ");
    if ((modem_status & carrier_detect) != 0) write_status_text(t, 67, "CD ");
    if ((modem_status & data_set_ready) != 0) write_status_text(t, 59, "DSR");
    if ((modem_status & clear_to_send) != 0) write_status_text(t, 63, "CTS");
}

} // namespace

void write_status_text(core::Terminal& t, int column, std::string_view text) {
    const CursorKept kept(t);
    for (const char c : text) {
        if (c == '$' || column >= platform::screen_columns) return;
        t.video.set_cursor(terminal_page, status_row, column);
        t.video.write_cells(terminal_page, static_cast<std::uint8_t>(c), status_attribute, 1);
        ++column;
    }
}

// The mark lands as console output would put it (the cell's attribute kept), but always on the
// terminal page, whichever page is on view.
void write_status_mark(core::Terminal& t, int column, std::uint8_t code) {
    const CursorKept kept(t);
    t.video.set_cursor(terminal_page, status_row, column);
    t.video.write_chars(terminal_page, code, 1);
}

void show_online_label(core::Terminal& t) {
    write_status_text(t, 0, "ON LINE  V7.0");
}

void show_local_label(core::Terminal& t) {
    write_status_text(t, 0, "LOCAL  ");
}

void refresh_lock_indicators(core::Terminal& t) {
    const std::uint8_t locks = t.platform.keyboard().shift_state() & lock_bits;
    if (locks == t.status.lock_state_cache) return;
    t.status.lock_state_cache = locks;
    write_status_text(t, lock_column, "              ");
    if ((locks & platform::scroll_lock_bit) != 0) write_status_text(t, 35, "SCR");
    if ((locks & platform::num_lock_bit) != 0) write_status_text(t, 30, "NUM");
    if ((locks & platform::caps_lock_bit) != 0) write_status_text(t, 25, "CAP");
}

void refresh_status(core::Terminal& t) {
    if (t.settings.status_clock != 1) return;
    const auto ticks = static_cast<std::uint8_t>(t.platform.clock().timer_ticks() & tick_nibble);
    if (ticks != t.status.clock_tick_cache) {
        t.status.clock_tick_cache = ticks;
        draw_clock(t);
    }
    const std::uint8_t modem_status = t.line().modem_status();
    if (modem_status != t.status.modem_status_cache) {
        t.status.modem_status_cache = modem_status;
        draw_modem_lines(t, modem_status);
    }
}

void draw_status_line(core::Terminal& t) {
    clear_status_row(t);
    show_online_label(t);
    t.status.lock_state_cache = 0;
    t.status.clock_tick_cache = 0;
    t.status.modem_status_cache = 0;
    refresh_lock_indicators(t);
    refresh_status(t);
    if (t.emulator.kbd_locked == 1) write_status_text(t, kbd_locked_column, "KBD LOCKED");
    if (t.flow.xoff_received == 1) write_status_mark(t, xoff_mark_column, 'X');
    if (keyboard::is_application_table(t.emulator.key_table)) {
        write_status_mark(t, keypad_mark_column, keypad_application_mark);
    }
    if (t.transfer.capture_active == 1) write_status_text(t, capture_column, "RCV");
}

} // namespace nelmo::screen
