#include "emulation/utf8_text.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "emulation/unicode_glyphs.hpp"
#include "platform/cp437.hpp"
#include "screen/text_screen.hpp"
#include "serial/receive.hpp"
#include "serial/serial_port.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace nelmo::emulation {

namespace {

bool is_c1_control(char32_t code_point) {
    return code_point >= 0x80 && code_point <= 0x9F;
}

constexpr int page = screen::terminal_page;

// A glyph that is not the character itself (a near glyph, the ASCII of typography, the
// replacement): the history's copy gives the character back. A blank for a typographic space
// is left a blank.
bool shows_in_part(std::uint8_t glyph, char32_t code_point) {
    return platform::cp437_to_unicode(glyph) != code_point && glyph != ' ';
}

// The rest of a character whose lead byte the decoder has taken, as far as its continuation
// bytes lie at the front of the ring: taken there at once, as one by one the main loop would.
Utf8Decoder::Step take_rest_from_ring(core::Terminal& t) {
    Utf8Decoder::Step step;
    const auto front = serial::ring_front(t, std::min<std::size_t>(3, serial::run_room(t)));
    std::size_t used = 0;
    while (used < front.size() && t.utf8.pending() && front[used] >= 0x80) {
        step = t.utf8.take(front[used]);
        // The byte that broke the character is left for the main loop; the replacement shows.
        if (step.kind == Utf8Decoder::Step::Kind::broken_then_again) {
            step.kind = Utf8Decoder::Step::Kind::character;
            break;
        }
        ++used;
    }
    serial::skip_received(t, front.first(used));
    return step;
}

} // namespace

bool display_code_point(core::Terminal& t, char32_t code_point) {
    if (is_c1_control(code_point)) return false;
    const auto glyph = unicode_glyph(code_point);
    if (!glyph) return false;
    if (shows_in_part(*glyph, code_point) && t.emulator.printer_controller == 0) {
        const auto at = t.video.get_cursor(page);
        t.video.note_original(page, at.row, at.column, code_point,
                              platform::Cell{*glyph, t.emulator.current_attribute});
    }
    display_glyph(t, *glyph);
    return true;
}

Resume display_utf8_byte(core::Terminal& t, std::uint8_t byte) {
    using Kind = Utf8Decoder::Step::Kind;
    auto step = t.utf8.take(byte);
    bool drawn = false;
    if (step.kind == Kind::broken_then_again) {
        drawn = display_code_point(t, step.code_point);
        step = t.utf8.take(byte);
    }
    if (step.kind == Kind::pending) step = take_rest_from_ring(t);
    if (step.kind == Kind::character) drawn = display_code_point(t, step.code_point) || drawn;
    return drawn ? Resume::keyboard_step : Resume::top;
}

namespace {

// One whole character at `at` of `bytes`: the character and the index past it; nothing when
// it is broken or not all there.
struct FrontCharacter {
    char32_t code_point;
    std::size_t end;
};

inline std::optional<FrontCharacter> whole_character(std::span<const std::uint8_t> bytes,
                                                     std::size_t at) {
    const auto continues = [&bytes](std::size_t i) {
        return i < bytes.size() && (bytes[i] & 0xC0) == 0x80;
    };
    const std::uint8_t lead = bytes[at];
    // The common forms at once: two bytes, and three bytes of a lead without a narrower range.
    if (lead >= 0xC2 && lead <= 0xDF && continues(at + 1)) {
        return FrontCharacter{static_cast<char32_t>((lead & 0x1Fu) << 6 | (bytes[at + 1] & 0x3Fu)),
                              at + 2};
    }
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && continues(at + 1) && continues(at + 2)) {
        return FrontCharacter{static_cast<char32_t>((lead & 0x0Fu) << 12 |
                                                    (bytes[at + 1] & 0x3Fu) << 6 |
                                                    (bytes[at + 2] & 0x3Fu)),
                              at + 3};
    }
    Utf8Decoder decoder;
    for (std::size_t i = at; i < bytes.size(); ++i) {
        const auto step = decoder.take(bytes[i]);
        if (step.kind == Utf8Decoder::Step::Kind::pending) continue;
        if (step.kind != Utf8Decoder::Step::Kind::character) return std::nullopt;
        if (i == at) return std::nullopt; // a byte that starts nothing
        return FrontCharacter{step.code_point, i + 1};
    }
    return std::nullopt;
}

// As for the printable run: nothing to the printer, no insert mode, the cursor left of the
// last column, no Scroll Lock hold, no flow control to decide byte by byte, and no character
// cut before the run.
bool text_run_may_start(core::Terminal& t, int column) {
    const auto& e = t.emulator;
    return e.printer_controller == 0 && e.auto_print == 0 && e.insert_mode == 0 &&
           column < platform::last_column && t.ring.xoff_sent == 0 && !t.utf8.pending() &&
           !scroll_lock_held(t);
}

} // namespace

bool display_text_run(core::Terminal& t) {
    if (!t.host.utf8) return display_printable_run(t);
    const auto [r, c] = t.video.get_cursor(page);
    if (!text_run_may_start(t, c)) return false;
    const auto& e = t.emulator;
    const Byte set = e.active_set == CharsetSlot::g1 ? e.g1_set : e.g0_set;
    const Byte* const shown = charset_codes(set);
    const Byte attribute = e.current_attribute;
    const auto front = serial::ring_front(t, serial::run_room(t));
    const std::size_t size = front.size();
    platform::Cell* const cells = t.video.row(page, r).data();
    int column = c;
    std::size_t used = 0;
    std::array<Byte, 3> last{};
    std::uint8_t last_code = 0;
    while (used < size && column < platform::last_column) {
        const Byte byte = front[used];
        if (byte < 0x80) {
            const std::size_t room =
                std::min(size - used, static_cast<std::size_t>(platform::last_column - column));
            const std::size_t length =
                draw_printable_prefix(front.subspan(used, room), shown, attribute, cells + column);
            if (length == 0) break;
            used += length;
            column += static_cast<int>(length);
            continue;
        }
        // A line of box drawing repeats one character: the same three bytes, the same glyph.
        if (last_code != 0 && used + 2 < size && byte == last[0] && front[used + 1] == last[1] &&
            front[used + 2] == last[2]) {
            cells[column++] = platform::Cell{last_code, attribute};
            used += 3;
            continue;
        }
        const auto character = whole_character(front, used);
        if (!character) break;
        const std::size_t start = used;
        used = character->end;
        const char32_t code_point = character->code_point;
        std::uint8_t code = glyph_pages.code_of(code_point);
        if (code == 0) {
            if (is_c1_control(code_point)) continue;
            const auto glyph = unlisted_glyph(code_point);
            if (!glyph) continue;
            code = *glyph;
        }
        if (shows_in_part(code, code_point)) {
            t.video.note_original(page, r, column, code_point, platform::Cell{code, attribute});
        } else if (used - start == 3) {
            last = {front[start], front[start + 1], front[start + 2]};
            last_code = code;
        }
        cells[column++] = platform::Cell{code, attribute};
    }
    if (used == 0) return false;
    serial::skip_received(t, front.first(used));
    t.video.set_cursor(page, r, column);
    return true;
}

void end_cut_character(core::Terminal& t) {
    t.utf8.reset();
    display_code_point(t, replacement_character);
}

} // namespace nelmo::emulation
