// Row 24. Every write keeps the cursor where the emulator left it, so indicators can change in
// the middle of terminal output. The periodic refreshes compare one cached byte each and touch
// the screen only on change; the clock is redrawn when the tick counter's high nibble moves.
#include "screen/status_line.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/two_digits.hpp"
#include "keyboard/key_tables.hpp"
#include "screen/text_screen.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nelmo::screen {

namespace {

constexpr std::uint8_t lock_bits =
    platform::scroll_lock_bit | platform::num_lock_bit | platform::caps_lock_bit;
// The tick count's lowest byte, without the ticks inside one block of the status clock.
constexpr auto tick_nibble = static_cast<std::uint8_t>(~(core::status_clock_ticks - 1));

constexpr std::uint8_t carrier_detect_bit = 0x80;
constexpr std::uint8_t data_set_ready_bit = 0x20;
constexpr std::uint8_t clear_to_send_bit = 0x10;

// The values index field_rows, so a new field needs the same position in both lists. lock_keys and
// modem_lines are groups: they overlap the fields listed after them and serve to blank those in
// one write.
enum class Field : std::uint8_t {
    online_label,
    local_label,
    kbd_locked,
    lock_keys,
    caps_lock,
    num_lock,
    scroll_lock,
    keypad_mode,
    host_xoff,
    capture,
    clock,
    modem_lines,
    data_set_ready,
    clear_to_send,
    carrier_detect,
    leds,
};

// Texts go in with attribute 0x07; a mark lands as console output would put it, the cell's
// attribute kept.
enum class Writing : std::uint8_t { text, mark };

// A field covers `width` cells from `column` and shows `text` when on; blanks when off.
struct FieldRow {
    Field field;
    int column;
    int width;
    // Empty for the two groups, which are only blanked, and for the clock, whose text is built at
    // run time. A mark needs at least one character, since show_field reads text[0].
    std::string_view text;
    Writing writing;
};

// Fields may overlap on purpose. LOCAL replaces cells 0 to 6 of the on-line label and leaves its
// V7.0 standing in cells 9 to 12. The modem group ends at cell 68, which covers both letters of
// CD; the third cell of that text is a space anyway.
constexpr FieldRow field_rows[] = {
    {Field::online_label,   0,  13, "ON LINE  V7.0", Writing::text},
    {Field::local_label,    0,  7,  "LOCAL  ",       Writing::text},
    {Field::kbd_locked,     14, 10, "KBD LOCKED",    Writing::text},
    {Field::lock_keys,      25, 14, "",              Writing::text}, // CAP NUM SCR
    {Field::caps_lock,      25, 3,  "CAP",           Writing::text},
    {Field::num_lock,       30, 3,  "NUM",           Writing::text},
    {Field::scroll_lock,    35, 3,  "SCR",           Writing::text}, // the hold screen
    {Field::keypad_mode,    40, 1,  "\340",          Writing::mark}, // application keypad
    {Field::host_xoff,      41, 1,  "X",             Writing::mark},
    {Field::capture,        45, 3,  "RCV",           Writing::text},
    {Field::clock,          50, 8,  "",              Writing::text}, // HH:MM:SS
    {Field::modem_lines,    59, 10, "",              Writing::text}, // DSR CTS CD
    {Field::data_set_ready, 59, 3,  "DSR",           Writing::text},
    {Field::clear_to_send,  63, 3,  "CTS",           Writing::text},
    {Field::carrier_detect, 67, 3,  "CD ",           Writing::text},
    {Field::leds,           70, 8,  "L1L2L3L4",      Writing::text},
};

// Runs at compile time. A row out of order would make place() return another field's layout, and a
// text longer than its width would leave characters behind when the field is blanked.
constexpr bool rows_in_field_order() {
    for (std::size_t i = 0; i < std::size(field_rows); ++i) {
        const auto& row = field_rows[i];
        if (static_cast<std::size_t>(row.field) != i) return false;
        if (std::ssize(row.text) > row.width) return false;
        // The sum is the column after the field's last cell, so a field may end exactly at the
        // right edge.
        if (row.column < 0 || row.column + row.width > platform::screen_columns) return false;
    }
    return true;
}
static_assert(rows_in_field_order(), "one row per field, in order, inside the row");

constexpr const FieldRow& place(Field field) {
    return field_rows[static_cast<std::size_t>(field)];
}

// The frontend leaves the clock's cells out when it asks whether the row changed.
static_assert(place(Field::clock).column == platform::status_clock_column &&
                  place(Field::clock).width == platform::status_clock_width,
              "the clock stands where the geometry says");

// show_field cuts its blanks from this text. substr stops at the end of the text without an error,
// so a field wider than this would be cleared only in part; the widest now is lock_keys with 14.
constexpr std::string_view blanks = "              ";
static_assert(std::ssize(blanks) >= 14, "wide enough for the widest field cleared");

// A shift-state or modem-status bit and the mark it lights, in the order they are drawn.
struct BitMark {
    std::uint8_t bit;
    Field field;
};

constexpr BitMark lock_marks[] = {
    {platform::scroll_lock_bit, Field::scroll_lock},
    {platform::num_lock_bit,    Field::num_lock   },
    {platform::caps_lock_bit,   Field::caps_lock  },
};

constexpr BitMark modem_marks[] = {
    {carrier_detect_bit, Field::carrier_detect},
    {data_set_ready_bit, Field::data_set_ready},
    {clear_to_send_bit,  Field::clear_to_send },
};

// Saves the terminal page's cursor when built and puts it back when destroyed, so every way out of
// a writer restores it, including the early return at '$'. Copying is off because a copy would
// restore the position a second time.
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

// Always on the terminal page, whichever page is on view.
void write_status_mark(core::Terminal& t, int column, std::uint8_t code) {
    const CursorKept kept(t);
    t.video.set_cursor(terminal_page, platform::status_row, column);
    t.video.write_chars(terminal_page, code, 1);
}

void show_field(core::Terminal& t, Field field, bool on) {
    const auto& row = place(field);
    if (row.writing == Writing::mark) {
        // The cast matters for the keypad mark: \340 is negative where char is signed, and has to
        // reach the video memory as 0xE0.
        write_status_mark(t, row.column, on ? static_cast<std::uint8_t>(row.text[0]) : ' ');
        return;
    }
    write_status_text(t, row.column,
                      on ? row.text : blanks.substr(0, static_cast<std::size_t>(row.width)));
}

// Blanks the whole group first, then lights the marks whose bits are set, so no mark has to be put
// out singly. A modem status of 0xA0 clears cells 59 to 68, then draws CD at 67 and DSR at 59, and
// CTS stays blank.
void show_bit_marks(core::Terminal& t, Field group, std::span<const BitMark> marks,
                    std::uint8_t bits) {
    show_field(t, group, false);
    for (const auto& mark : marks) {
        if ((bits & mark.bit) != 0) show_field(t, mark.field, true);
    }
}

// The seconds of the clock's text, -1 while it holds no time.
int shown_seconds(const std::array<char, 8>& text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
    const int tens = digit(text[6]);
    const int units = digit(text[7]);
    return tens < 0 || units < 0 ? -1 : tens * 10 + units;
}

// The second of the minute in which the tick count reaches `tick`: the first moment with that
// count, as timer_ticks_at works it out, is tick * 65,536 / 1,193,182 seconds after midnight.
int seconds_at_tick(std::uint32_t tick) {
    constexpr std::uint64_t per_tick = 65536;
    constexpr std::uint64_t timer_hz = 1193182;
    return static_cast<int>(std::uint64_t{tick} * per_tick / timer_hz % 60);
}

} // namespace

void write_status_text(core::Terminal& t, int column, std::string_view text) {
    const CursorKept kept(t);
    for (const char c : text) {
        if (c == '$' || column >= platform::screen_columns) return;
        t.video.set_cursor(terminal_page, platform::status_row, column);
        t.video.write_cells(terminal_page, static_cast<std::uint8_t>(c), platform::normal_video, 1);
        ++column;
    }
}

void show_online_label(core::Terminal& t) {
    show_field(t, Field::online_label, true);
    t.platform.terminal_on_line(true);
}

void show_local_label(core::Terminal& t) {
    show_field(t, Field::local_label, true);
    t.platform.terminal_on_line(false);
}

void show_kbd_locked(core::Terminal& t, bool locked) {
    show_field(t, Field::kbd_locked, locked);
}

// Draws without touching lock_state_cache. Bits passed here that differ from the real shift state
// stay on the row until refresh_lock_indicators sees a change.
void show_lock_keys(core::Terminal& t, std::uint8_t locks) {
    show_bit_marks(t, Field::lock_keys, lock_marks, locks);
}

void show_keypad_mode(core::Terminal& t, bool application) {
    show_field(t, Field::keypad_mode, application);
}

void show_host_xoff(core::Terminal& t, bool stopped) {
    show_field(t, Field::host_xoff, stopped);
}

void show_capture(core::Terminal& t, bool active) {
    show_field(t, Field::capture, active);
}

void show_clock(core::Terminal& t, const platform::TimeOfDay& now) {
    // The buffer has no terminating zero, so the view below is given its size. Digit pairs start
    // at 0, 3 and 6, with the colons between them at 2 and 5.
    auto& text = t.status.clock_text;
    core::put_two_digits(&text[0], now.hours);
    text[2] = ':';
    core::put_two_digits(&text[3], now.minutes);
    text[5] = ':';
    core::put_two_digits(&text[6], now.seconds);
    write_status_text(t, place(Field::clock).column, std::string_view(text.data(), text.size()));
}

void show_modem_lines(core::Terminal& t, std::uint8_t modem_status) {
    show_bit_marks(t, Field::modem_lines, modem_marks, modem_status);
}

// Lighting one LED leaves the others as they are, and only 0 puts any out. LED 3 gives offset 4,
// so "L3" is cut from the field's text and written at column 74.
void show_led(core::Terminal& t, int led) {
    constexpr int led_count = 4;
    constexpr int led_width = 2;
    if (led == 0) {
        show_field(t, Field::leds, false);
    } else if (led > 0 && led <= led_count) {
        const auto& row = place(Field::leds);
        const int offset = led_width * (led - 1);
        write_status_text(t, row.column + offset,
                          row.text.substr(static_cast<std::size_t>(offset), led_width));
    }
}

void refresh_lock_indicators(core::Terminal& t) {
    // The mask drops the other shift-state bits, so holding a key such as Shift causes no redraw.
    const std::uint8_t locks = t.platform.keyboard().shift_state() & lock_bits;
    if (locks == t.status.lock_state_cache) return;
    t.status.lock_state_cache = locks;
    show_lock_keys(t, locks);
}

void refresh_status(core::Terminal& t) {
    // This setting governs the modem lines as well as the clock: with any value but 1 neither is
    // refreshed.
    if (t.settings.status_clock != 1) return;
    // Only the high nibble is compared: counts 0x20 to 0x2F all give 0x20, and 0x30 is the next
    // value that redraws the clock.
    const auto ticks = static_cast<std::uint8_t>(t.platform.clock().timer_ticks() & tick_nibble);
    if (ticks != t.status.clock_tick_cache) {
        t.status.clock_tick_cache = ticks;
        show_clock(t, t.platform.clock().time_of_day());
    }
    const std::uint8_t modem_status = t.line().modem_status();
    // The whole byte is compared, so a change in a bit that has no mark also redraws the group,
    // with the same marks as before.
    if (modem_status != t.status.modem_status_cache) {
        t.status.modem_status_cache = modem_status;
        show_modem_lines(t, modem_status);
    }
}

// The clock is redrawn at the start of each block of 16 ticks with the time of day then; a block
// is shorter than a second, so about one start in eight would draw the seconds already shown.
// The next change is the first start that shows another second (a clock not yet drawn shows
// no second at all).
platform::TimePoint next_status_change(core::Terminal& t) {
    if (t.settings.status_clock != 1) return platform::TimePoint::max();
    auto& clock = t.platform.clock();
    const std::uint32_t ticks = clock.timer_ticks();
    std::uint32_t start = ticks - ticks % core::status_clock_ticks + core::status_clock_ticks;
    const int shown = shown_seconds(t.status.clock_text);
    while (seconds_at_tick(start) == shown)
        start += core::status_clock_ticks;
    return clock.now() + platform::timer_tick * (start - ticks);
}

// The caches start again from nothing: the keyboard step looks at everything next time.
void draw_status_line(core::Terminal& t) {
    t.platform.attention().raise();
    clear_status_row(t);
    show_online_label(t);
    t.status.lock_state_cache = 0;
    t.status.clock_tick_cache = 0;
    t.status.modem_status_cache = 0;
    refresh_lock_indicators(t);
    refresh_status(t);
    if (t.emulator.kbd_locked == 1) show_kbd_locked(t, true);
    if (t.flow.xoff_received == 1) show_host_xoff(t, true);
    if (keyboard::is_application_table(t.emulator.key_table)) show_keypad_mode(t, true);
    if (t.transfer.capture_active == 1) show_capture(t, true);
}

} // namespace nelmo::screen
