// Answers to the host. Each goes out byte by byte through send_to_host, so a host that has
// stopped the terminal with XOFF gets none; the keyboard lock does not hold answers back.
#include "emulation/reports.hpp"

#include "core/table_builder.hpp"
#include "core/terminal.hpp"
#include "core/two_digits.hpp"
#include "emulation/printer.hpp"
#include "screen/text_screen.hpp"
#include "serial/serial_port.hpp"

#include <array>
#include <string_view>

namespace nelmo::emulation {

namespace {

constexpr std::string_view vt102_attributes = "\033[?6c";
constexpr std::string_view vt100_attributes = "\033[?1;0c";
constexpr std::string_view vt52_identify = "\033/Z";
constexpr std::string_view terminal_ok = "\033[0n";
constexpr std::string_view printer_ready_report = "\033[?10n";
constexpr std::string_view printer_not_ready_report = "\033[?11n";
constexpr std::string_view no_printer_report = "\033[?13n";

constexpr std::size_t answerback_length = 20;

void send_text(core::Terminal& t, std::string_view text) {
    for (const char c : text)
        serial::send_to_host(t, static_cast<std::uint8_t>(c));
}

using Report = void (*)(core::Terminal& t);

void no_report(core::Terminal&) {}

using ReportRow = core::KeyRow<Report>;

constexpr ReportRow status_rows[] = {
    {5, report_terminal_ok    },
    {6, report_cursor_position},
};

constexpr ReportRow private_status_rows[] = {
    {15, report_printer_status},
};

// DSR looks up the values 0-15; larger ones are ignored.
constexpr auto status_table = core::build_table<16>(status_rows, no_report);
constexpr auto private_status_table = core::build_table<16>(private_status_rows, no_report);

} // namespace

void identify(core::Terminal& t, std::uint8_t) {
    if (t.settings.ansi_mode == 0) {
        send_text(t, vt52_identify);
    } else {
        send_text(t, t.settings.vt100_identity == 1 ? vt100_attributes : vt102_attributes);
    }
}

void device_status_report(core::Terminal& t, std::uint8_t) {
    const auto& table = t.emulator.intermediates[0] == '?' ? private_status_table : status_table;
    const std::uint8_t value = t.emulator.params[0];
    if (value < table.size()) table[value](t);
}

void send_answerback(core::Terminal& t, std::uint8_t) {
    const auto& s = t.settings;
    for (std::size_t i = 0; i < answerback_length; ++i) {
        if (s.answerback_text[i] == s.answerback_delimiter) return;
        serial::send_to_host(t, s.answerback_text[i]);
    }
}

void report_terminal_ok(core::Terminal& t) {
    send_text(t, terminal_ok);
}

// Rows and columns count from the top left of the whole screen, whatever origin mode says.
void report_cursor_position(core::Terminal& t) {
    std::array<char, 8> report{'\033', '[', 'r', 'r', ';', 'c', 'c', 'R'};
    const auto at = t.video.get_cursor(screen::terminal_page);
    core::put_two_digits(&report[5], at.column + 1);
    core::put_two_digits(&report[2], at.row + 1);
    send_text(t, std::string_view(report.data(), report.size()));
}

void report_printer_status(core::Terminal& t) {
    if (t.emulator.printer_count == 0) {
        send_text(t, no_printer_report);
    } else if (printer_ready(t)) {
        send_text(t, printer_ready_report);
    } else {
        send_text(t, printer_not_ready_report);
    }
}

} // namespace nelmo::emulation
