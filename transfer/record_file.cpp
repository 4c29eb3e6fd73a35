/*
 * Writes a whole file as a single record and turns each way it can fail into a WriteOutcome, which
 * the text functions map to words for the user. A write goes through open or create, record size,
 * write and close in that order, and stops at the first failure. The two report functions show a
 * start-up result on the screen between two beeps.
 */
#include "transfer/record_file.hpp"

#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "screen/text_screen.hpp"
#include "transfer/dos_files.hpp"

namespace nelmo::transfer {

namespace {

// Opens the file, or creates it; true in `created` when it was not there.
bool open_for_writing(platform::Files& files, platform::FileControlBlock& fcb, FileWrite how,
                      bool& created) {
    created = false;
    // A failed open falls through to create; a file that did open leaves `created` false, which
    // later spares it from deletion.
    if (how == FileWrite::open_or_create && files.open_file(fcb)) return true;
    created = files.create_file(fcb);
    return created;
}

} // namespace

WriteOutcome write_record_file(core::Terminal& t, platform::FileControlBlock& fcb,
                               std::span<const std::uint8_t> record, FileWrite how) {
    auto& files = t.platform.files();
    bool created = false;
    if (!open_for_writing(files, fcb, how, created)) return WriteOutcome::no_directory_space;
    // The size must fit 16 bits: a span of 65536 bytes would be cut to 0 here.
    set_record(fcb, static_cast<std::uint16_t>(record.size()));
    if (files.write_record(fcb, record) != platform::record_written) {
        files.close_file(fcb);
        // With FileWrite::create this also removes a file that replaced an older one; one opened
        // in place stays, even if partly overwritten.
        if (created) files.delete_file(fcb);
        return WriteOutcome::disk_full;
    }
    return files.close_file(fcb) ? WriteOutcome::written : WriteOutcome::close_failed;
}

std::string_view failure_text(WriteOutcome outcome, const FileTexts& texts) {
    switch (outcome) {
    case WriteOutcome::written: break;
    case WriteOutcome::no_directory_space: return directory_full_text;
    case WriteOutcome::disk_full: return texts.disk_full;
    case WriteOutcome::close_failed: return swap_error_text;
    }
    // Reached for `written`, so success gives an empty text.
    return {};
}

std::string store_failure_text(WriteOutcome outcome, const FileTexts& texts) {
    return std::string(texts.not_stored) + std::string(failure_text(outcome, texts));
}

void report_load_failure(core::Terminal& t, std::string_view text,
                         platform::CursorPosition cursor) {
    screen::print_string(t, text);
    t.platform.exit_message(std::string(text) + "\n");
    core::beep(t);
    core::pause(t, core::short_pause);
    core::beep(t);
    t.video.set_cursor(screen::terminal_page, cursor.row, cursor.column);
}

void report_file_created(core::Terminal& t, std::string_view text) {
    core::beep(t);
    screen::print_string(t, text);
    core::pause(t, core::short_pause);
    core::beep(t);
}

} // namespace nelmo::transfer
