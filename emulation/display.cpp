// Character output through `display_char`, the character sets and their designation. The
// Scroll Lock hold waits on the platform clock in short steps, serving the line meanwhile.
#include "emulation/display.hpp"

#include "core/durations.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/cursor.hpp"
#include "emulation/printer.hpp"
#include "platform/control_codes.hpp"
#include "screen/status_line.hpp"
#include "screen/text_screen.hpp"
#include "serial/receive.hpp"
#include "serial/receive_ring.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nelmo::emulation {

namespace {

using CharsetMap = std::array<Byte, 256>;

constexpr int page = screen::terminal_page;
using platform::last_column;
using platform::last_terminal_row;
using platform::screen_columns;

using control::backspace;
using control::bell;
using control::carriage_return;
using control::line_feed;
constexpr Byte first_printable = 0x20;
constexpr Byte last_printable = 0x7E;

struct Replacement {
    Byte code;
    Byte shown;
};

constexpr CharsetMap identity_plus(std::initializer_list<Replacement> replacements) {
    CharsetMap map{};
    for (std::size_t code = 0; code < map.size(); ++code)
        map[code] = static_cast<Byte>(code);
    for (const auto& r : replacements)
        map[r.code] = r.shown;
    return map;
}

constexpr CharsetMap ascii_map = identity_plus({});

constexpr CharsetMap uk_map = identity_plus({
    {'#', 0x9C}, // £
});

constexpr CharsetMap special_graphics_map = identity_plus({
    {0x60, 0x04}, // ♦ diamond
    {0x61, 0xDB}, // █ checkerboard
    {0x62, 0x1A}, // → HT symbol
    {0x63, 0x1E}, // ▲ FF symbol
    {0x64, 0x1B}, // ← CR symbol
    {0x65, 0x18}, // ↑ LF symbol
    {0x66, 0xF8}, // ° degree
    {0x67, 0xF1}, // ± plus/minus
    {0x68, 0x19}, // ↓ NL symbol
    {0x69, 0x17}, // ↨ VT symbol
    {0x6A, 0xD9}, // ┘ lower right corner
    {0x6B, 0xBF}, // ┐ upper right corner
    {0x6C, 0xDA}, // ┌ upper left corner
    {0x6D, 0xC0}, // └ lower left corner
    {0x6E, 0xC5}, // ┼ crossing lines
    {0x6F, 0xC4}, // ─ scan line 1
    {0x70, 0xC4}, // ─ scan line 3
    {0x71, 0xC4}, // ─ scan line 5
    {0x72, 0xC4}, // ─ scan line 7
    {0x73, 0xC4}, // ─ scan line 9
    {0x74, 0xC3}, // ├ left T
    {0x75, 0xB4}, // ┤ right T
    {0x76, 0xC1}, // ┴ bottom T
    {0x77, 0xC2}, // ┬ top T
    {0x78, 0xB3}, // │ vertical bar
    {0x79, 0xF3}, // ≤ less than or equal
    {0x7A, 0xF2}, // ≥ greater than or equal
    {0x7B, 0xE3}, // π pi
    {0x7C, 0xF7}, // ≈ not equal
    {0x7D, 0x9C}, // £ pound sterling
    {0x7E, 0xFA}, // · centred dot
    {0x7F, 0x20}, //   DEL
});

// Codes 0x80-0xFF are shown as they are in every set.
static_assert(special_graphics_map[0x5F] == 0x5F && special_graphics_map[0x80] == 0x80);

const CharsetMap& charset_map(Byte set_code) {
    switch (set_code) {
    case special_graphics_set: return special_graphics_map;
    case uk_set: return uk_map;
    default: return ascii_map;
    }
}

Byte active_set_code(const EmulatorState& e) {
    return e.active_set == CharsetSlot::g1 ? e.g1_set : e.g0_set;
}

bool scroll_lock_on(core::Terminal& t) {
    return (t.platform.keyboard().shift_state() & platform::scroll_lock_bit) != 0;
}

#if defined(__SSE2__)
// A bit for each of the sixteen codes in `v` that is not printable (0x20-0x7E): the codes
// shifted so that the printable ones are the signed bytes below -33.
unsigned stops_in(__m128i v) {
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(0x60));
    const auto printable =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-33))));
    return ~printable & 0xFFFFu;
}
#endif

// The length of the run of printable codes at the front of `bytes`: sixteen at a time where
// SSE2 is there, the last sixteen of at least sixteen overlapping those before.
std::size_t printable_prefix(std::span<const Byte> bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const auto stops = [&](std::size_t at) {
        return stops_in(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at)));
    };
    for (; i + 16 <= n; i += 16) {
        if (const unsigned found = stops(i); found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
    if (i < n && n >= 16) {
        const unsigned found = stops(n - 16) >> (i - (n - 16));
        return found != 0 ? i + static_cast<std::size_t>(std::countr_zero(found)) : n;
    }
#endif
    while (i < n && bytes[i] >= first_printable && bytes[i] <= last_printable)
        ++i;
    return i;
}

// Whether the ring's oldest byte is a printable code; most runs end at a control or an ESC.
bool printable_at_front(const core::Terminal& t) {
    if (serial::ring_empty(t)) return false;
    return control::printable(t.ring.ring_bytes[t.ring.ring_read_index]);
}

// Writes codes that need no translation with one attribute, sixteen cells at a time where
// SSE2 is there; a run shorter than sixteen as two overlapping stores of eight or four cells.
void write_untranslated(std::span<const Byte> codes, Byte attribute, platform::Cell* cells) {
    const std::size_t n = codes.size();
#if defined(__SSE2__)
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    auto* const out = reinterpret_cast<unsigned char*>(cells);
    const auto sixteen = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.data() + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at),
                         _mm_unpacklo_epi8(v, attributes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16),
                         _mm_unpackhi_epi8(v, attributes));
    };
    const auto eight = [&](std::size_t at) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes.data() + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at),
                         _mm_unpacklo_epi8(v, attributes));
    };
    const auto four = [&](std::size_t at) {
        std::uint32_t word = 0;
        std::memcpy(&word, codes.data() + at, sizeof word);
        const __m128i v = _mm_cvtsi32_si128(static_cast<int>(word));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * at),
                         _mm_unpacklo_epi8(v, attributes));
    };
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 <= n; i += 16)
            sixteen(i);
        if (n % 16 != 0) sixteen(n - 16);
        return;
    }
    if (n >= 8) {
        eight(0);
        eight(n - 8);
        return;
    }
    if (n >= 4) {
        four(0);
        four(n - 4);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        cells[i] = platform::Cell{codes[i], attribute};
}

// The codes of a run as the set `map` shows them, with one attribute.
void draw_codes(std::span<const Byte> codes, const Byte* map, Byte attribute,
                platform::Cell* cells) {
    if (map == ascii_map.data()) {
        write_untranslated(codes, attribute, cells);
        return;
    }
    for (std::size_t i = 0; i < codes.size(); ++i)
        cells[i] = platform::Cell{map[codes[i]], attribute};
}

// Output stops while Scroll Lock is on; the ring fills meanwhile and flow control stops the host.
void hold_while_scroll_lock(core::Terminal& t) {
    screen::refresh_lock_indicators(t);
    while (scroll_lock_on(t)) {
        screen::refresh_status(t);
        core::pause(t, core::scroll_lock_step);
    }
    screen::refresh_lock_indicators(t);
}

// The row below r, scrolling the region at its bottom margin; rows 23 and 24 go nowhere.
void next_row(core::Terminal& t, int r, int c) {
    if (r == t.emulator.bottom_margin) {
        scroll_region_up(t);
        t.video.set_cursor(page, r, c);
    } else if (r < last_terminal_row) {
        t.video.set_cursor(page, r + 1, c);
    } else {
        t.video.set_cursor(page, r, c);
    }
}

void control_char(core::Terminal& t, Byte code, int r, int c) {
    switch (code) {
    case backspace:
        if (c > 0) t.video.set_cursor(page, r, c - 1);
        return;
    case carriage_return: t.video.set_cursor(page, r, 0); return;
    case line_feed: next_row(t, r, c); return;
    case bell: core::beep(t); return;
    default: return;
    }
}

// Columns c..78 move one place right; column 79 is lost.
void open_gap(core::Terminal& t, int r, int c) {
    for (int column = last_column - 1; column >= c; --column) {
        t.video.cell(page, r, column + 1) = t.video.cell(page, r, column);
    }
}

// A run is drawn only where display_char would do no more for each byte than translate it,
// write it with the attribute in force and step right (the last column's byte then takes the
// right-margin rule): nothing goes to the printer, insert mode is off, and the Scroll Lock hold
// is off. A running capture takes the run whole.
bool run_may_start(core::Terminal& t) {
    const auto& e = t.emulator;
    return (e.printer_controller | e.auto_print | e.insert_mode) == 0 && !scroll_lock_held(t);
}

// The common case of run_may_start, each check once a run: the ASCII set, no capture running,
// no XOFF outstanding, and the platform's attention down with Scroll Lock off in the cache.
bool plain_run_may_start(const core::Terminal& t) {
    const auto& e = t.emulator;
    return (e.printer_controller | e.auto_print | e.insert_mode | t.transfer.capture_active |
            t.ring.xoff_sent | (t.status.lock_state_cache & platform::scroll_lock_bit)) == 0 &&
           active_set_code(e) == ascii_set && !t.platform.attention().raised();
}

// The printable bytes at the front of the ring (at most `room`), drawn into `cells` as the set
// `map` shows them and taken from the ring; the ring's second piece is read only when the run
// reached the end of the first. How many there were.
std::size_t draw_front(core::Terminal& t, const Byte* map, platform::Cell* cells,
                       std::size_t room) {
    if (!printable_at_front(t)) return 0;
    const Byte attribute = t.emulator.current_attribute;
    const bool capturing = t.transfer.capture_active == 1;
    std::size_t drawn = 0;
    for (int piece = 0; piece < 2 && drawn < room; ++piece) {
        const std::size_t most = room - drawn;
        const auto front =
            serial::ring_front(t, capturing ? std::min(most, serial::run_room(t)) : most);
        const std::size_t length = draw_printable_prefix(front, map, attribute, cells + drawn);
        if (capturing) {
            serial::skip_received(t, front.first(length));
        } else {
            serial::ring_skip(t, length);
        }
        drawn += length;
        if (length < front.size()) break;
    }
    return drawn;
}

#if defined(__SSE2__)
// The sixteen codes of `v` with one attribute written to the sixteen cells at `out`.
void write_sixteen(unsigned char* out, __m128i v, __m128i attributes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, attributes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(v, attributes));
}

// For each count of cells 0-16, the 16-bit lanes of sixteen cells that the first `count` of
// them cover.
alignas(16) constexpr auto first_cells_masks = [] {
    std::array<std::array<std::uint16_t, 16>, 17> masks{};
    for (std::size_t count = 0; count < masks.size(); ++count) {
        for (std::size_t cell = 0; cell < count; ++cell)
            masks[count][cell] = 0xFFFF;
    }
    return masks;
}();

// As write_sixteen, only the first `count` cells (fewer than sixteen); the others keep what
// they hold.
void merge_cells(unsigned char* out, __m128i v, __m128i attributes, std::size_t count) {
    auto* const first = reinterpret_cast<__m128i*>(out);
    auto* const second = reinterpret_cast<__m128i*>(out + 16);
    const auto* const masks = reinterpret_cast<const __m128i*>(first_cells_masks[count].data());
    const __m128i low_mask = _mm_load_si128(masks);
    const __m128i high_mask = _mm_load_si128(masks + 1);
    const __m128i low = _mm_unpacklo_epi8(v, attributes);
    const __m128i high = _mm_unpackhi_epi8(v, attributes);
    _mm_storeu_si128(first, _mm_or_si128(_mm_and_si128(low_mask, low),
                                         _mm_andnot_si128(low_mask, _mm_loadu_si128(first))));
    _mm_storeu_si128(second, _mm_or_si128(_mm_and_si128(high_mask, high),
                                          _mm_andnot_si128(high_mask, _mm_loadu_si128(second))));
}

// A run whose first sixteen bytes are printable and drawn: the rest of it, at most `most` in
// all, sixteen at a time, the last sixteen overlapping those before. How long it is.
std::size_t draw_rest_of_run(const Byte* from, std::size_t most, __m128i attributes,
                             unsigned char* out) {
    const auto load = [from](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    };
    std::size_t at = 16;
    for (; at + 16 <= most; at += 16) {
        const __m128i v = load(at);
        if (const unsigned stops = stops_in(v); stops != 0) {
            const std::size_t length = at + static_cast<std::size_t>(std::countr_zero(stops));
            merge_cells(out + 2 * at, v, attributes, length - at);
            return length;
        }
        write_sixteen(out + 2 * at, v, attributes);
    }
    if (at == most) return most;
    // The last sixteen again, those before `at` known to be printable.
    const std::size_t last = most - 16;
    const __m128i v = load(last);
    const unsigned stops = stops_in(v) & (~0u << (at - last));
    if (stops == 0) {
        write_sixteen(out + 2 * last, v, attributes);
        return most;
    }
    const std::size_t length = last + static_cast<std::size_t>(std::countr_zero(stops));
    merge_cells(out + 2 * last, v, attributes, length - last);
    return length;
}

// The printable bytes at the front of the ring (at most `room` and in its first piece), drawn
// into `cells` untranslated with the attribute in force and taken from the ring, for a ring
// with no XOFF outstanding and no capture running. The first sixteen bytes are read at once
// (bytes beyond the ring's count lie in its array and are masked out) and a run that ends in
// them is merged into the row's cells under a mask; a longer one goes on sixteen at a time.
// How many there were.
std::size_t draw_plain_front(core::Terminal& t, platform::Cell* cells, std::size_t room) {
    const auto& ring = t.ring;
    const Byte* const from = ring.ring_bytes.data() + ring.ring_read_index;
    const std::size_t in_array = ring.ring_bytes.size() - ring.ring_read_index;
    const std::size_t most = std::min({room, std::size_t{ring.ring_count}, in_array});
    std::size_t length = 0;
    if (in_array >= 16 && room >= 16) {
        const __m128i attributes = _mm_set1_epi8(static_cast<char>(t.emulator.current_attribute));
        auto* const out = reinterpret_cast<unsigned char*>(cells);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned beyond = most < 16 ? ~0u << most : 0u;
        if (const unsigned stops = stops_in(v) | beyond; stops != 0) {
            length = static_cast<std::size_t>(std::countr_zero(stops));
            merge_cells(out, v, attributes, length);
        } else {
            write_sixteen(out, v, attributes);
            length = draw_rest_of_run(from, most, attributes, out);
        }
    } else {
        length = printable_prefix(std::span(from, most));
        write_untranslated(std::span(from, length), t.emulator.current_attribute, cells);
    }
    serial::ring_skip_front(t, length);
    return length;
}
#else
std::size_t draw_plain_front(core::Terminal& t, platform::Cell* cells, std::size_t room) {
    return draw_front(t, ascii_map.data(), cells, room);
}
#endif

// The byte drawn in the last column leaves the cursor there and takes the right-margin rule:
// with wraparound on, the next row (a wrap from the last column, which completes the row).
[[gnu::noinline]] bool past_last_column(core::Terminal& t, int r) {
    t.video.set_cursor_column(page, last_column);
    if (t.settings.wraparound == 1) next_row(t, r, 0);
    return true;
}

// After a run of `length` drawn from column `c` of row `r`: the cursor after it, or at the last
// column with the right-margin rule taken. Whether there was a run.
bool end_run(core::Terminal& t, int r, int c, std::size_t length) {
    const int column = c + static_cast<int>(length);
    if (column < screen_columns) {
        if (length == 0) return false;
        t.video.set_cursor_column(page, column);
        return true;
    }
    return past_last_column(t, r);
}

// The printable bytes at the front of the ring (at most `room` and in its first piece), drawn
// into `cells` as the set `map` shows them and taken from the ring, for a ring with no XOFF
// outstanding and no capture running. How many there were.
std::size_t draw_translated_front(core::Terminal& t, const Byte* map, platform::Cell* cells,
                                  std::size_t room) {
    const auto front = serial::ring_front(t, room);
    const std::size_t length = printable_prefix(front);
    draw_codes(front.first(length), map, t.emulator.current_attribute, cells);
    serial::ring_skip_front(t, length);
    return length;
}

// A run in any set, with a capture running or an XOFF outstanding.
[[gnu::noinline]] bool display_run(core::Terminal& t) {
    const auto [r, c] = t.video.get_cursor(page);
    if (!run_may_start(t)) return false;
    const Byte* const map = charset_map(active_set_code(t.emulator)).data();
    platform::Cell* const cells = t.video.row(page, r).data() + c;
    const auto room = std::size_t(screen_columns - c);
    const std::size_t length = t.transfer.capture_active == 0 && t.ring.xoff_sent == 0
                                   ? draw_translated_front(t, map, cells, room)
                                   : draw_front(t, map, cells, room);
    return end_run(t, r, c, length);
}

// ESC ( final into G0, ESC ) final into G1; any other intermediate designates nothing.
void designate(core::Terminal& t, Byte set_code) {
    auto& e = t.emulator;
    switch (e.intermediates[0]) {
    case '(': e.g0_set = set_code; return;
    case ')': e.g1_set = set_code; return;
    default: return;
    }
}

// The steps before a code is shown or acted on: the printer controller takes it, the Scroll
// Lock hold waits, auto print copies it. The cursor, unless the printer took the code.
std::optional<platform::CursorPosition> take_char(core::Terminal& t, Byte code) {
    auto& e = t.emulator;
    if (e.printer_controller == 1) {
        printer_out(t, code);
        return std::nullopt;
    }
    if (scroll_lock_held(t)) hold_while_scroll_lock(t);
    const auto at = t.video.get_cursor(page);
    if (e.auto_print == 1) auto_print_copy(t, code);
    return at;
}

// Insert mode, the cell written with the attribute in force, and the right-margin rule.
void place_char(core::Terminal& t, Byte shown, int r, int c) {
    const auto& e = t.emulator;
    if (e.insert_mode == 1 && c < last_column) open_gap(t, r, c);
    t.video.cell(page, r, c) = platform::Cell{shown, e.current_attribute};
    if (c < last_column) {
        t.video.set_cursor(page, r, c + 1);
    } else if (t.settings.wraparound == 1) {
        next_row(t, r, 0);
    }
}

} // namespace

void display_char(core::Terminal& t, std::uint8_t code) {
    const auto at = take_char(t, code);
    if (!at) return;
    if (code < first_printable) {
        control_char(t, code, at->row, at->column);
        return;
    }
    place_char(t, charset_map(active_set_code(t.emulator))[code], at->row, at->column);
}

void display_glyph(core::Terminal& t, std::uint8_t code) {
    if (const auto at = take_char(t, code)) place_char(t, code, at->row, at->column);
}

bool display_printable_run(core::Terminal& t) {
    if (!plain_run_may_start(t)) return display_run(t);
    const auto [r, c] = t.video.get_cursor(page);
    const std::size_t length =
        draw_plain_front(t, t.video.row(page, r).data() + c, std::size_t(screen_columns - c));
    return end_run(t, r, c, length);
}

bool display_cursor_move(core::Terminal& t, std::uint8_t code) {
    const auto& e = t.emulator;
    if ((e.printer_controller | e.auto_print |
         (t.status.lock_state_cache & platform::scroll_lock_bit)) != 0 ||
        t.platform.attention().raised()) {
        return false;
    }
    const auto [r, c] = t.video.get_cursor(page);
    control_char(t, code, r, c);
    return true;
}

void display_message(core::Terminal& t, std::string_view text) {
    for (const char c : text) {
        if (c == '$') return;
        display_char(t, static_cast<std::uint8_t>(c));
    }
}

const std::uint8_t* charset_codes(std::uint8_t set_code) {
    return charset_map(set_code).data();
}

std::size_t draw_printable_prefix(std::span<const std::uint8_t> bytes, const std::uint8_t* map,
                                  std::uint8_t attribute, platform::Cell* cells) {
    const std::size_t length = printable_prefix(bytes);
    draw_codes(bytes.first(length), map, attribute, cells);
    return length;
}

std::uint8_t translate_char(std::uint8_t set_code, std::uint8_t code) {
    return charset_map(set_code)[code];
}

void display_received(core::Terminal& t, std::uint8_t code) {
    display_char(t, code);
}

void display_as_line_feed(core::Terminal& t, std::uint8_t) {
    display_char(t, line_feed);
}

void invoke_g1(core::Terminal& t, std::uint8_t) {
    t.emulator.active_set = CharsetSlot::g1;
}

void invoke_g0(core::Terminal& t, std::uint8_t) {
    t.emulator.active_set = CharsetSlot::g0;
}

void designate_special_graphics(core::Terminal& t, std::uint8_t) {
    designate(t, special_graphics_set);
}

void designate_uk(core::Terminal& t, std::uint8_t) {
    designate(t, uk_set);
}

void designate_ascii(core::Terminal& t, std::uint8_t) {
    designate(t, ascii_set);
}

void scroll_region_up(core::Terminal& t) {
    const auto& e = t.emulator;
    t.video.scroll_up(platform::Window{e.top_margin, 0, e.bottom_margin, last_column}, 1,
                      blank_attribute(t));
}

// While the platform's attention is down the shift state has not changed since the keyboard step
// last drew it, so no call to the keyboard is needed.
bool scroll_lock_held(core::Terminal& t) {
    if (!t.platform.attention().raised()) {
        return (t.status.lock_state_cache & platform::scroll_lock_bit) != 0;
    }
    return scroll_lock_on(t);
}

} // namespace nelmo::emulation
