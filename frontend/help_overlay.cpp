/*
 * Composes the help screen into a frame of cells from the top down, one row counter running
 * through the blocks: title, prefix keys, local commands, state of the line. Rows left over are
 * blanked, so nothing of an earlier picture stays there, and the caller's bottom row goes in last.
 * line_state_text turns the line's report into the two texts shown, with lines_named sorting its
 * signals; line_kind tells from a line's name what sort of line it is.
 */
#include "frontend/help_overlay.hpp"

#include "frontend/overlay_text.hpp"
#include "platform/posix/keys/key_decoder.hpp"

#include <array>
#include <string_view>

namespace nelmo::frontend {

using namespace platform;
using platform::posix::modem_cd;
using platform::posix::modem_cts;
using platform::posix::modem_dsr;
using platform::posix::modem_ri;

namespace {

constexpr std::uint8_t title_attribute = reverse_video;
constexpr int keys_width = 22;
constexpr int local_columns = 4;

// The local command keys, in the order of the function keys and then the Alt keys.
constexpr std::array<std::string_view, 20> local_commands{
    "Ctrl-F1 SET UP",     "Ctrl-F2 directory",   "Ctrl-F3 receive",   "Ctrl-F4 send",
    "Ctrl-F5 print",      "Ctrl-F6 auto print",  "Ctrl-F7 break",     "Ctrl-F8 quit",
    "Ctrl-F9 dialing",    "Ctrl-F10 restart",    "Alt-R reset",       "Alt-T clear screen",
    "Alt-E local echo",   "Alt-X release XOFF",  "Alt-B answerback",  "Alt-N show ESC",
    "Alt-M pass NUL DEL", "Alt-O Alt-P ins del", "Alt-S D G printer", "Alt-1..4 reports",
};

struct LineName {
    std::string_view prefix;
    std::string_view kind;
};

constexpr LineName line_names[] = {
    {"exec:",    "program"           },
    {"tcp:",     "TCP connection"    },
    {"telnet:",  "telnet host"       },
    {"rfc2217:", "port server's port"},
};

// Called once with `on` true and once with it false, so a signal with a known state falls in
// exactly one of the two lists. Without `out`, DTR and RTS are in neither. With only the CTS bit
// set and no `out`, the lists are "CTS" and "DSR CD RI".
std::string lines_named(std::uint8_t modem, const std::optional<platform::posix::OutputLines>& out,
                        bool on) {
    std::string text;
    const auto add = [&](std::string_view name, bool state) {
        if (state != on) return;
        if (!text.empty()) text += ' ';
        text += name;
    };
    if (out) {
        add("DTR", out->dtr);
        add("RTS", out->rts);
    }
    add("CTS", (modem & modem_cts) != 0);
    add("DSR", (modem & modem_dsr) != 0);
    add("CD", (modem & modem_cd) != 0);
    add("RI", (modem & modem_ri) != 0);
    return text.empty() ? "none" : text;
}

} // namespace

std::string line_kind(std::string_view line) {
    // A name with none of the prefixes counts as a serial device: "tcp:host" gives "TCP
    // connection", while "/dev/ttyS0" falls through.
    for (const auto& name : line_names) {
        if (line.starts_with(name.prefix)) return std::string(name.kind);
    }
    return "serial device";
}

std::vector<std::string> line_state_text(const LineView& line) {
    const LineReport& r = line.report;
    // The port counts from 0, so port 0 shows as COM1. Parts of the report that are empty or
    // absent are left out below.
    std::string where = "COM" + std::to_string(line.port + 1) + " " + line.name;
    if (!r.node.empty()) where += " at " + r.node;
    where += " (" + line.kind + "), " + (r.up ? "up" : "down");
    if (!r.settings.empty()) where += ", " + r.settings;
    if (r.flow) where += ", flow control " + platform::posix::flow_control_text(*r.flow);
    where +=
        "; " + std::to_string(r.bytes_in) + " bytes in, " + std::to_string(r.bytes_out) + " out";
    std::string lines = "On: " + lines_named(r.modem, r.outputs, true) +
                        "   Off: " + lines_named(r.modem, r.outputs, false);
    lines += r.lock.empty() ? "   No lock" : "   Locked: " + r.lock;
    return {where, lines};
}

void compose_help(const Row& bottom_row, const LineView& line, PageCells& frame) {
    fill_row(frame[0], " NELMO help: the keys after Ctrl-], the local commands, the line",
             title_attribute);
    put_right(frame[0], "any key closes ", title_attribute);
    int row = 1;
    for (const auto& help : platform::posix::prefix_help()) {
        // fill_row comes first because it sets the whole row; put_text then lays the meaning over
        // it from column 22.
        fill_row(frame[row], "  " + std::string(help.keys), normal_video);
        put_text(frame[row], keys_width, help.gives, normal_video);
        ++row;
    }
    const std::vector<std::string> locals(local_commands.begin(), local_commands.end());
    row = put_columns(frame, row, locals, local_columns, normal_video);
    for (const auto& text : line_state_text(line)) {
        // Text that would reach the last terminal row is dropped, since that row is kept for
        // bottom_row.
        if (row >= last_terminal_row) break;
        fill_row(frame[row++], " " + text, normal_video);
    }
    while (row < last_terminal_row)
        fill_row(frame[row++], "", normal_video);
    // The status row also on the last terminal row, for a terminal that has no row 25.
    frame[last_terminal_row] = bottom_row;
    frame[status_row] = bottom_row;
}

} // namespace nelmo::frontend
