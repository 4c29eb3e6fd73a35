// The printer on the first printer port: auto print, printer controller mode, print screen and
// print line. Turning a mode on needs a printer that reports ready; once on, the printer is not
// asked again. Media copy as a whole is refused while no printer is ready.
#include "emulation/printer.hpp"

#include "core/durations.hpp"
#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "platform/control_codes.hpp"
#include "screen/text_screen.hpp"
#include "serial/serial_port.hpp"

#include <array>
#include <utility>

namespace nelmo::emulation {

namespace {

constexpr std::uint8_t printer_fault_bits =
    platform::printer_time_out | platform::printer_io_error | platform::printer_out_of_paper;
using control::carriage_return;
using control::form_feed;
using control::line_feed;

} // namespace

void auto_print_on(core::Terminal& t) {
    if (printer_ready(t)) t.emulator.auto_print = 1;
}

void auto_print_off(core::Terminal& t) {
    t.emulator.auto_print = 0;
}

namespace {

// The host is asked to pause while lines are printed and the ring fills. The XON after printing
// is left out while the ring itself holds the host back: the ring's own XON releases it later,
// once the ring has room again.
void pause_host(core::Terminal& t) {
    serial::send_to_host(t, serial::xoff);
}

void resume_host(core::Terminal& t) {
    if (t.ring.xoff_sent == 0) serial::send_to_host(t, serial::xon);
}

using MediaCopy = void (*)(core::Terminal& t);

void no_copy(core::Terminal&) {}

using MediaCopyRow = core::KeyRow<MediaCopy>;

constexpr MediaCopyRow media_copy_rows[] = {
    {0, print_screen          },
    {4, printer_controller_off},
    {5, printer_controller_on },
};

constexpr MediaCopyRow private_media_copy_rows[] = {
    {1, print_cursor_line},
    {4, auto_print_off   },
    {5, auto_print_on    },
};

// Media copy looks up the values 0-5; larger ones are ignored.
constexpr auto media_copy_table = core::build_table<6>(media_copy_rows, no_copy);
constexpr auto private_media_copy_table = core::build_table<6>(private_media_copy_rows, no_copy);

// An I/O error: the printer has gone for good, not just out of paper or off line for a while.
bool printer_gone(core::Terminal& t) {
    return t.emulator.printer_count != 0 &&
           (t.platform.printer().status() & platform::printer_io_error) != 0;
}

} // namespace

// A printer that reports an I/O error has gone for good (its command ended, its file failed):
// the requests to end a mode still act then, or the host's text would stay hidden in printer
// controller mode for ever. A printer that is only not ready (out of paper) keeps the rule.
void media_copy(core::Terminal& t, std::uint8_t) {
    const auto& table =
        t.emulator.intermediates[0] == '?' ? private_media_copy_table : media_copy_table;
    const std::uint8_t value = t.emulator.params[0];
    const bool ends_a_mode = value == 4;
    if (!printer_ready(t) && !(ends_a_mode && printer_gone(t))) return;
    if (value < table.size()) table[value](t);
}

// A busy printer is waited for, the serial interrupt served and the quit key and signals
// honoured meanwhile, so a printer that takes nothing never holds the program. Once a byte
// has timed out, later ones are lost at once until the printer takes bytes again.
void printer_out(core::Terminal& t, std::uint8_t byte) {
    auto& printer = t.platform.printer();
    auto& timed_out = t.emulator.printer_timed_out;
    if (printer.print(byte)) {
        timed_out = 0;
        return;
    }
    if (timed_out != 0) return;
    auto& clock = t.platform.clock();
    const auto deadline = clock.now() + core::printer_timeout;
    for (;;) {
        core::device_wait(t, deadline);
        serial::deliver_serial_interrupts(t);
        if (printer.print(byte)) return;
        if (clock.now() >= deadline) {
            timed_out = 1;
            return;
        }
    }
}

std::uint8_t printer_status(core::Terminal& t) {
    const std::uint8_t status = t.platform.printer().status();
    auto& timed_out = t.emulator.printer_timed_out;
    if ((status & platform::printer_not_busy) != 0) timed_out = 0;
    return timed_out != 0 ? status | platform::printer_time_out : status;
}

bool printer_ready(core::Terminal& t) {
    return t.emulator.printer_count != 0 && (printer_status(t) & printer_fault_bits) == 0;
}

// Local texts on the status line are not copied.
void auto_print_copy(core::Terminal& t, std::uint8_t byte) {
    if (t.emulator.auto_print != 1) return;
    if (t.video.get_cursor(screen::terminal_page).row == platform::status_row) return;
    printer_out(t, byte);
}

// The row as the screen holds it, trailing blanks included.
void print_line(core::Terminal& t, int row) {
    if (row < 0 || row >= platform::screen_rows) return;
    const auto& video = std::as_const(t.video);
    for (int column = 0; column < platform::screen_columns; ++column) {
        printer_out(t, video.cell(screen::terminal_page, row, column).code);
    }
    printer_out(t, line_feed);
    printer_out(t, carriage_return);
}

void print_screen(core::Terminal& t) {
    const auto cursor = t.video.get_cursor(screen::terminal_page);
    pause_host(t);
    const auto& e = t.emulator;
    const bool full = t.settings.print_extent_full == 1;
    const int first = full ? e.top_limit : e.top_margin;
    const int last = full ? e.bottom_limit : e.bottom_margin;
    for (int row = first; row <= last; ++row)
        print_line(t, row);
    if (t.settings.print_form_feed == 1) printer_out(t, form_feed);
    resume_host(t);
    t.video.set_cursor(screen::terminal_page, cursor.row, cursor.column);
}

void print_cursor_line(core::Terminal& t) {
    const auto cursor = t.video.get_cursor(screen::terminal_page);
    pause_host(t);
    print_line(t, cursor.row);
    resume_host(t);
    t.video.set_cursor(screen::terminal_page, cursor.row, cursor.column);
}

void printer_controller_on(core::Terminal& t) {
    if (printer_ready(t)) t.emulator.printer_controller = 1;
}

void printer_controller_off(core::Terminal& t) {
    t.emulator.printer_controller = 0;
}

// Turning auto print off always acts, so a printer gone off line cannot keep it on.
void toggle_auto_print(core::Terminal& t) {
    if (t.emulator.auto_print == 1) {
        auto_print_off(t);
    } else {
        auto_print_on(t);
    }
}

} // namespace nelmo::emulation
