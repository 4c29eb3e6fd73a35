// Capture to disk: every byte taken from the ring goes into the receive file in 128-byte
// records, from the first line start after the dialog until Ctrl-F3, a SUB from the host, a
// full disk or the end of the program; a SUB marks the end of what was captured.
#include "transfer/capture.hpp"

#include "core/terminal.hpp"
#include "platform/control_codes.hpp"
#include "screen/status_line.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/file_dialog.hpp"
#include "transfer/receive_file.hpp"
#include "transfer/transfer_commands.hpp"

#include <algorithm>
#include <cstdint>

namespace nelmo::transfer {

namespace {

using control::line_feed;
constexpr std::uint8_t substitute = control::sub; // the end of the captured text

// The disk filled up: what is written stays, the file is closed, and a host that asked for
// the capture is told.
void end_on_full_disk(core::Terminal& t) {
    auto& s = t.transfer;
    s.capture_active = 0;
    send_host_request_off(t, s.host_requested_receive);
    close_receive_file(t, CloseWithin::running_transfer);
    erase_rcv_mark(t);
    s.capture_fill = 0;
}

} // namespace

void start_capture(core::Terminal& t) {
    auto& s = t.transfer;
    s.capture_fill = 0;
    s.full_disk_seen = 0;
    s.capture_active = 1;
    s.await_line_start = 1;
    screen::show_capture(t, true);
}

void capture_run(core::Terminal& t, std::span<const std::uint8_t> bytes) {
    auto& s = t.transfer;
    if (s.capture_active != 1 || s.await_line_start == 1) return;
    while (!bytes.empty() && s.full_disk_seen == 0) {
        const std::size_t room = record_length - s.capture_fill;
        const std::size_t taken = std::min(room, bytes.size());
        std::copy_n(bytes.begin(), taken, s.capture_buffer.begin() + s.capture_fill);
        bytes = bytes.subspan(taken);
        s.capture_fill = static_cast<std::uint8_t>(s.capture_fill + taken);
        if (s.capture_fill < record_length) return;
        if (write_transfer_record(t, s.receive_file, s.capture_buffer)) {
            s.capture_fill = 0;
        } else {
            s.full_disk_seen = 1;
        }
    }
}

// When the input pauses the records on their way are committed, so that a full disk they met,
// or a run of bytes met, ends the capture now rather than at a next record that may not come.
bool capture_pause(core::Terminal& t) {
    auto& s = t.transfer;
    if (s.capture_active != 1) return false;
    if (s.full_disk_seen == 0 && commit_transfer_file(t, s.receive_file)) return false;
    s.full_disk_seen = 0;
    show_disk_full(t);
    end_on_full_disk(t);
    return true;
}

void capture_byte(core::Terminal& t, std::uint8_t byte) {
    auto& s = t.transfer;
    if (s.full_disk_seen == 1) {
        s.full_disk_seen = 0;
        show_disk_full(t);
        end_on_full_disk(t);
        return;
    }
    if (s.await_line_start == 1) {
        if (byte == line_feed) s.await_line_start = 0;
        return;
    }
    s.capture_buffer[s.capture_fill] = byte;
    if (++s.capture_fill < record_length) return;
    if (write_receive_record(t) == WriteOutcome::written) {
        s.capture_fill = 0;
        return;
    }
    end_on_full_disk(t);
}

// The record that holds the end mark is filled out with SUB: the buffer may still hold an
// earlier transfer's bytes, which must not reach this file. A handle's close is not retried:
// the handle is gone whatever the close reported.
void stop_capture(core::Terminal& t) {
    auto& s = t.transfer;
    screen::show_local_label(t);
    std::fill(s.capture_buffer.begin() + s.capture_fill, s.capture_buffer.end(), substitute);
    write_receive_record(t);
    if (dos1(t)) {
        close_receive_file(t, CloseWithin::dialog);
    } else {
        close_transfer_file(t, s.receive_file);
    }
    s.capture_active = 0;
    erase_rcv_mark(t);
    screen::show_online_label(t);
}

void on_host_sub(core::Terminal& t, std::uint8_t) {
    t.transfer.host_requested_receive = 0;
    if (t.transfer.capture_active == 1) stop_capture(t);
}

} // namespace nelmo::transfer
