// The text upload: the send file goes to the host byte by byte as if typed, paced by the host's
// echo and XOFF, and ends with the CTRL-Z question. Only the file's own bytes are sent: the
// 0x00 filler of a short last record is not in the file.
#include "transfer/text_upload.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/display.hpp"
#include "emulation/tabs.hpp"
#include "platform/control_codes.hpp"
#include "platform/scan_codes.hpp"
#include "screen/status_line.hpp"
#include "serial/flow_control.hpp"
#include "serial/receive.hpp"
#include "serial/serial_port.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/file_dialog.hpp"

#include <optional>

namespace nelmo::transfer {

namespace {

using control::carriage_return;
using control::horizontal_tab;
using control::line_feed;
constexpr std::uint8_t substitute = control::sub; // Ctrl-Z: the end of a text file
constexpr std::uint8_t ctrl_y = 0x19;

enum class Upload : std::uint8_t { going_on, ended };

// The host's echo and flow control, as they arrive while the upload runs; escape sequences
// are not interpreted here.
void drain_ring(core::Terminal& t) {
    while (const auto byte = serial::take_received(t)) {
        if (t.settings.auto_xon_xoff == 0) continue;
        switch (*byte) {
        case serial::xon: serial::on_host_xon(t, *byte); break;
        case serial::xoff: serial::on_host_xoff(t, *byte); break;
        case horizontal_tab: emulation::horizontal_tab(t, *byte); break;
        default: emulation::display_char(t, *byte); break;
        }
    }
}

// A key clears a host's XOFF; Ctrl-Y and Ctrl-F4 cancel, other keys are dropped.
Upload look_at_keyboard(core::Terminal& t) {
    const auto key = core::poll_keyboard(t);
    if (!key) return Upload::going_on;
    if (t.flow.xoff_received == 1) {
        t.flow.xoff_received = 0;
        screen::show_host_xoff(t, false);
    }
    const bool cancel =
        key->extended() ? key->scan == platform::scan::ctrl_f4 : key->code == ctrl_y;
    if (!cancel) return Upload::going_on;
    emulation::display_message(t, "\n\rTransmission Canceled\n\r");
    return Upload::ended;
}

// After each byte: the byte on its way and the line looked at again at once, the status line,
// the keyboard and the ring, until the host lets the next byte go; so the host's echo and its
// XOFF are taken before the next byte, not once the whole file has gone.
Upload between_bytes(core::Terminal& t) {
    for (;;) {
        t.line().serve_now();
        screen::refresh_status(t);
        if (look_at_keyboard(t) == Upload::ended) return Upload::ended;
        drain_ring(t);
        if (t.flow.xoff_received != 1) return Upload::going_on;
        t.platform.wait_idle(screen::next_status_change(t));
    }
}

// What goes out for a byte of the file: a line end is one CR, whether the file ends its lines
// with CR LF or with LF alone, so the LF after a CR is not sent and a lone LF goes as CR.
std::optional<std::uint8_t> byte_for_host(std::uint8_t byte, bool after_cr) {
    if (byte != line_feed) return byte;
    if (after_cr) return std::nullopt;
    return carriage_return;
}

// One record of the file; ended at a SUB or by a cancel. A host that sent XOFF before a byte
// (before the first one, or while the user's key resumed a held upload) holds it back too.
// `after_cr` carries a CR at the end of one record over to the LF that may open the next.
Upload send_record(core::Terminal& t, std::size_t length, bool& after_cr) {
    const auto& record = t.transfer.send_buffer;
    for (std::size_t send_pos = 0; send_pos < length; ++send_pos) {
        if (t.flow.xoff_received == 1 && between_bytes(t) == Upload::ended) return Upload::ended;
        const std::uint8_t byte = record[send_pos];
        if (byte == substitute) return Upload::ended;
        const auto sent = byte_for_host(byte, after_cr);
        after_cr = byte == carriage_return;
        if (sent) serial::send_to_host(t, *sent);
        if (between_bytes(t) == Upload::ended) return Upload::ended;
    }
    return Upload::going_on;
}

bool ctrl_z_wanted(core::Terminal& t) {
    if (t.transfer.host_requested_send == 1) {
        t.transfer.host_requested_send = 0;
        return true;
    }
    for (;;) {
        emulation::display_message(t, "\n\rShould a CTRL-Z be transmitted? (y or n)  : ");
        const std::string answer = read_dialog_line(t, answer_line);
        if (!answer.empty()) return answer == "y" || answer == "Y";
    }
}

} // namespace

void text_upload(core::Terminal& t) {
    emulation::display_message(t, "Transmission Started\n\r");
    screen::show_online_label(t);
    bool after_cr = false;
    for (;;) {
        const std::size_t length = read_send_record(t);
        if (length == 0 || send_record(t, length, after_cr) == Upload::ended) break;
    }
    close_transfer_file(t, t.transfer.send_file);
    if (ctrl_z_wanted(t)) {
        core::pause(t, core::short_pause);
        serial::send_to_host(t, substitute);
    }
    screen::show_online_label(t);
}

} // namespace nelmo::transfer
