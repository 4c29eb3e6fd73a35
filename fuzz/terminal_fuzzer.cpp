// Arbitrary host bytes, some with line-status reports, through the serial interrupt and the
// main loop of a fresh terminal on the virtual platform, which keeps a short history;
// afterwards every state field must be in its range. Input: two bytes of settings (one bit of
// them chooses the host of today, whose UTF-8 decoder then sees every byte 0x80-0xFF), then the
// stream, where 0xFF s b is the byte b arriving with line-status bits from s, and 0xFE is a
// pause of the line (a cut-off sequence times out there).
// The same stream is then played to a second terminal a byte at a time, so that the ring never
// holds more than a byte or two: printable runs form and sequences are parsed in place in the
// first and are cut everywhere in the second, whose keyboard step also looks at everything
// every time; both must leave the same screen, cursor, printer output, beeps and reports.
#include "core/control_flow.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/parser.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "serial/serial_port.hpp"
#include "terminal/main_loop.hpp"
#include "terminal/startup.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace nelmo;
using namespace std::chrono_literals;

constexpr std::uint8_t status_mark = 0xFF;
constexpr std::uint8_t pause_mark = 0xFE;
constexpr std::size_t history_lines = 32; // small, so that the ring wraps

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "state out of range: %s\n", what);
    std::abort();
}

bool flag(std::uint8_t value) {
    return value <= 1;
}

bool is_key_table(const keyboard::KeyStringTable* table) {
    return table == &keyboard::ansi_numeric_keys || table == &keyboard::ansi_application_keys ||
           table == &keyboard::vt52_numeric_keys || table == &keyboard::vt52_application_keys;
}

bool is_set(std::uint8_t set) {
    return set == emulation::ascii_set || set == emulation::special_graphics_set ||
           set == emulation::uk_set;
}

bool on_screen(platform::CursorPosition at) {
    return at.row >= 0 && at.row <= platform::status_row && at.column >= 0 &&
           at.column <= platform::last_column;
}

void check_state(const core::Terminal& t) {
    using platform::last_terminal_row;
    const auto& e = t.emulator;
    const auto& s = t.settings;
    require(on_screen(t.video.get_cursor(0)), "cursor");
    require(e.top_margin <= e.bottom_margin && e.bottom_margin <= last_terminal_row,
            "scrolling region");
    require(e.top_limit <= e.bottom_limit && e.bottom_limit <= last_terminal_row, "cursor limits");
    require(e.saved_top_limit <= e.saved_bottom_limit && e.saved_bottom_limit <= last_terminal_row,
            "saved limits");
    require(on_screen(e.saved_cursor), "saved cursor");
    require(is_set(e.g0_set) && is_set(e.g1_set), "designated sets");
    require(e.param_count <= emulation::parameter_capacity, "parameter count");
    require(flag(e.kbd_locked) && flag(e.auto_print) && flag(e.printer_controller) &&
                flag(e.cursor_key_mode) && flag(e.insert_mode) && flag(e.show_esc_mode),
            "emulator flags");
    require(is_key_table(e.key_table), "key table");
    require(e.mode_key_table == &keyboard::ansi_numeric_keys ||
                e.mode_key_table == &keyboard::vt52_numeric_keys,
            "mode key table");
    require(flag(s.ansi_mode) && s.mode_code == (s.ansi_mode == 1 ? 0 : 2), "mode and mode code");
    require(flag(s.wraparound) && flag(s.screen_light) && flag(s.new_line) && flag(s.local_echo),
            "settings flags");
    require(e.show_esc_mode == 0 || s.wraparound == 1, "wraparound while sequences are shown");
    const auto& ring = t.ring;
    require(ring.ring_read_index < 256 && ring.ring_write_index < 256, "ring indices");
    require(ring.ring_count == ((ring.ring_write_index - ring.ring_read_index) & 0xFF),
            "ring count");
    require(flag(ring.xoff_sent), "xoff flag");
}

void check_history(const platform::History& h) {
    require(h.size() <= history_lines &&
                h.size() == std::min<std::uint64_t>(h.end(), history_lines),
            "history ring");
}

void apply_settings(core::Terminal& t, platform::VirtualPlatform& p, std::uint8_t a,
                    std::uint8_t b) {
    auto& s = t.settings;
    s.wraparound = a & 0x01;
    s.ansi_mode = (a & 0x02) != 0 ? 0 : 1;
    s.eight_bit_display = (a >> 2) & 1;
    s.screen_light = (a >> 3) & 1;
    s.uk_charset = (a >> 4) & 1;
    s.mark_receive_errors = (a >> 5) & 1;
    t.port.pass_nul_del = (a >> 6) & 1;
    s.auto_xon_xoff = (a >> 7) & 1;
    s.new_line = b & 0x01;
    s.local_echo = (b >> 1) & 1;
    p.com1.holds_back = (b & 0x04) != 0;
    if ((b & 0x20) != 0) t.host = core::todays_host; // UTF-8 decoded, colours, xterm keys
    if ((b & 0x08) != 0) p.pc.equipment |= 0x4000;   // one printer
}

// What the input asks the line to do: a byte, a byte with a line status, or a pause.
struct Arrival {
    enum class Kind : std::uint8_t { data, with_status, pause };
    Kind kind = Kind::data;
    std::uint8_t byte = 0;
    std::uint8_t line_status = 0;
};

std::vector<Arrival> arrivals_of(std::span<const std::uint8_t> stream) {
    std::vector<Arrival> arrivals;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] == status_mark && i + 2 < stream.size()) {
            const auto status = static_cast<std::uint8_t>((stream[i + 1] & 0x0F) << 1);
            arrivals.push_back({Arrival::Kind::with_status, stream[i + 2], status});
            i += 2;
        } else if (stream[i] == pause_mark) {
            arrivals.push_back({Arrival::Kind::pause, 0, 0});
        } else {
            arrivals.push_back({Arrival::Kind::data, stream[i], 0});
        }
    }
    return arrivals;
}

// A terminal set up from the input's two settings bytes.
struct FuzzTerminal {
    FuzzTerminal(std::uint8_t a, std::uint8_t b) {
        p.history().set_limit(history_lines);
        apply_settings(t, p, a, b);
        terminal::power_on(t);
        if ((p.pc.equipment & 0x4000) != 0) t.emulator.printer_count = 1;
        if ((b & 0x10) != 0) emulation::toggle_show_esc_mode(t);
    }

    // Runs until the line has nothing more; a restart starts the terminal again.
    void run() {
        for (;;) {
            try {
                terminal::run_until_idle(t);
                return;
            } catch (const core::RestartRequest&) {
                restarted = true;
                terminal::power_on(t);
            }
        }
    }

    platform::VirtualPlatform p;
    core::Terminal t{p};
    bool restarted = false;
};

// Every byte in the line as soon as the input gives it: the ring fills and runs form.
void play_together(FuzzTerminal& f, const std::vector<Arrival>& arrivals) {
    for (const auto& a : arrivals) {
        switch (a.kind) {
        case Arrival::Kind::data: f.p.com1.inject_byte(a.byte); break;
        case Arrival::Kind::with_status: f.p.com1.inject_with_status(a.byte, a.line_status); break;
        case Arrival::Kind::pause:
            f.run();
            check_state(f.t);
            f.p.time.advance(1s);
            break;
        }
    }
    f.run();
}

// One byte at a time, each when the terminal asks for more: the ring never fills; the
// keyboard step never skips.
void play_one_by_one(FuzzTerminal& f, const std::vector<Arrival>& arrivals) {
    f.p.attention().keep_raised();
    platform::OneByOneFeed feed(f.p);
    for (const auto& a : arrivals) {
        switch (a.kind) {
        case Arrival::Kind::data: feed.add_byte(a.byte); break;
        case Arrival::Kind::with_status: feed.add_with_status(a.byte, a.line_status); break;
        case Arrival::Kind::pause: feed.add_pause(); break;
        }
    }
    feed.play([&f] { f.run(); });
}

// The bytes sent, without the flow control that only the ring's fill decides.
std::string reports(const platform::VirtualPlatform& p) {
    std::string sent;
    for (const auto byte : p.com1.sent) {
        if (byte != serial::xon && byte != serial::xoff) sent += static_cast<char>(byte);
    }
    return sent;
}

void require_same_outcome(const FuzzTerminal& together, const FuzzTerminal& one_by_one) {
    for (int row = 0; row < platform::screen_rows - 1; ++row) {
        require(together.t.video.row(0, row) == one_by_one.t.video.row(0, row),
                "the same screen drawn in runs and one character at a time");
    }
    require(together.t.video.get_cursor(0) == one_by_one.t.video.get_cursor(0),
            "the same cursor in runs and one character at a time");
    require(together.p.printer_port.printed == one_by_one.p.printer_port.printed,
            "the same printer output in runs and one character at a time");
    require(reports(together.p) == reports(one_by_one.p),
            "the same reports in runs and one character at a time");
    require(together.p.beeps == one_by_one.p.beeps,
            "the same beeps in runs and one character at a time");
    const auto& kept = together.p.history();
    const auto& kept_too = one_by_one.p.history();
    require(kept.end() == kept_too.end(), "the same history in runs and one character at a time");
    for (auto line = kept.oldest(); line < kept.end(); ++line) {
        require(kept.line(line) == kept_too.line(line),
                "the same history in runs and one character at a time");
    }
}

// False when the program ended or nothing could go on.
template <typename Play>
bool played(FuzzTerminal& f, const std::vector<Arrival>& arrivals, Play play) {
    try {
        play(f, arrivals);
        return true;
    } catch (const core::ProgramEnd&) {
    } catch (const platform::VirtualStarved&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const auto arrivals = arrivals_of(input.subspan(2));

    FuzzTerminal together(input[0], input[1]);
    const bool together_ran = played(together, arrivals, play_together);
    check_state(together.t);
    check_history(together.p.history());

    // A restart empties the ring, which holds different bytes in the two ways of playing.
    if (!together_ran || together.restarted) return 0;
    FuzzTerminal one_by_one(input[0], input[1]);
    const bool one_by_one_ran = played(one_by_one, arrivals, play_one_by_one);
    check_state(one_by_one.t);
    check_history(one_by_one.p.history());
    if (one_by_one_ran && !one_by_one.restarted) require_same_outcome(together, one_by_one);
    return 0;
}
