/*
 * Writes the shared capture buffer to the receive file one record at a time, turning a failed
 * write into a message and an outcome, and closes the file by asking for its diskette until that
 * succeeds.
 */
#include "transfer/receive_file.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "emulation/printer.hpp"
#include "screen/line_input.hpp"
#include "screen/status_line.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/file_dialog.hpp"

namespace nelmo::transfer {

WriteOutcome write_receive_record(core::Terminal& t, RecordWait wait) {
    auto& s = t.transfer;
    // The commit runs only after a good write and with RecordWait::none; under may_wait, true does
    // not yet prove that the record reached the disk.
    const bool written = write_transfer_record(t, s.receive_file, s.capture_buffer) &&
                         (wait == RecordWait::may_wait || commit_transfer_file(t, s.receive_file));
    if (written) return WriteOutcome::written;
    show_disk_full(t);
    return WriteOutcome::disk_full;
}

void show_disk_full(core::Terminal& t) {
    emulation::display_message(t, "\n\rDisk full. Receive terminated");
}

void close_receive_file(core::Terminal& t, CloseWithin within) {
    auto& file = t.transfer.receive_file;
    const bool running = within == CloseWithin::running_transfer;
    // The second test ends the loop when a failed close leaves no open file, which no diskette
    // could cure.
    while (!close_transfer_file(t, file) && transfer_file_open(file)) {
        if (running) screen::show_local_label(t);
        emulation::display_message(
            t, "\n\rInsert diskette with received file. Hit ENTER to continue....");
        screen::read_line(t, answer_line);
        emulation::auto_print_copy(t, '\r');
        emulation::display_char(t, '\n');
        if (running) screen::show_online_label(t);
    }
}

void erase_rcv_mark(core::Terminal& t) {
    screen::show_capture(t, false);
}

} // namespace nelmo::transfer
