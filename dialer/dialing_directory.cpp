// DIALER.DAT: the start-up load (which creates the file when it is missing), read and store.
// Every file opened here is closed again. A file is created only once an open has also failed
// to find it, so that a disk error on the search cannot replace the user's directory, and a
// file created here that a full disk cut off is deleted, so that it cannot refuse later starts.
#include "dialer/dialing_directory.hpp"

#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "screen/local_screen.hpp"
#include "screen/text_screen.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/record_file.hpp"

#include <algorithm>
#include <bit>
#include <string>

namespace nelmo::dialer {

namespace {

constexpr int message_row = platform::status_row;
constexpr int message_column = 40;
constexpr int retry_prompt_row = 22;
constexpr std::uint16_t record_size = static_cast<std::uint16_t>(directory_size);

platform::Files& files(core::Terminal& t) {
    return t.platform.files();
}

bool open_directory_file(core::Terminal& t, platform::FileControlBlock& fcb) {
    if (!files(t).open_file(fcb)) return false;
    transfer::set_record(fcb, record_size);
    return true;
}

// Reads one record and replaces the image only when the whole record came; closes the file.
std::uint8_t read_directory_record(core::Terminal& t, platform::FileControlBlock& fcb) {
    DirectoryImage image{};
    const std::uint8_t result = files(t).read_record(fcb, image);
    files(t).close_file(fcb);
    if (result == platform::record_read) t.dialer.directory = directory_from_image(image);
    return result;
}

// Messages of the load, written by the DOS print string at the cursor of page 0.
struct LoadMessages {
    core::Terminal& t;
    platform::CursorPosition terminal_cursor;

    setup::LoadResult fail(std::string_view message) {
        transfer::report_load_failure(t, message, terminal_cursor);
        return setup::LoadResult::failed;
    }
    void restore_cursor() {
        t.video.set_cursor(screen::terminal_page, terminal_cursor.row, terminal_cursor.column);
    }
};

setup::LoadResult load_existing_file(LoadMessages& out, platform::FileControlBlock& fcb) {
    if (read_directory_record(out.t, fcb) != platform::record_read) {
        return out.fail(access_error_message);
    }
    core::beep(out.t);
    return setup::LoadResult::ok;
}

transfer::WriteOutcome write_directory_file(core::Terminal& t, const DialingDirectory& directory,
                                            transfer::FileWrite how) {
    auto fcb = directory_file_control_block();
    return transfer::write_record_file(t, fcb, directory_image(directory), how);
}

// The image in memory becomes the built-in one once the file is there to hold it.
setup::LoadResult create_new_file(LoadMessages& out) {
    auto& t = out.t;
    const auto directory = built_in_directory();
    const auto outcome = write_directory_file(t, directory, transfer::FileWrite::create);
    if (outcome != transfer::WriteOutcome::no_directory_space) t.dialer.directory = directory;
    if (outcome != transfer::WriteOutcome::written) {
        return out.fail(transfer::failure_text(outcome, dialing_directory_texts));
    }
    transfer::report_file_created(t, dialing_directory_texts.created);
    return setup::LoadResult::ok;
}

void show_dialing_page(core::Terminal& t) {
    t.video.select_page(t.dialer.dialing_page);
}

// The cursor the dialing screen puts back when it is left, as the disk access left it.
void note_terminal_cursor(core::Terminal& t) {
    t.dialer.saved_terminal_cursor = t.video.get_cursor(screen::terminal_page);
}

bool read_once(core::Terminal& t) {
    auto fcb = directory_file_control_block();
    return open_directory_file(t, fcb) && read_directory_record(t, fcb) == platform::record_read;
}

// Shows the retry prompt and waits; true when the user asks for another try.
bool ask_to_retry(core::Terminal& t) {
    core::beep(t);
    show_dialing_page(t);
    t.video.set_cursor(t.dialer.dialing_page, retry_prompt_row, 0);
    t.video.write_cells(t.dialer.dialing_page, ' ', platform::normal_video,
                        platform::screen_columns);
    screen::draw_setup_text(t, t.dialer.dialing_page, retry_prompt_row, 0, retry_prompt,
                            platform::normal_video);
    const auto key = core::read_checked_key(t);
    screen::show_terminal_page(t);
    return !key.extended();
}

template <typename Directory> auto& byte_of(Directory& directory, int entry, int column) {
    auto& e = directory.entries[static_cast<std::size_t>(entry)];
    const auto k = static_cast<std::size_t>(column);
    constexpr std::size_t name = sizeof(e.entry_name);
    constexpr std::size_t number = sizeof(e.phone_number);
    if (k < name) return e.entry_name[k];
    if (k < name + number) return e.phone_number[k - name];
    return e.line_end[k - name - number];
}

} // namespace

DialingDirectory built_in_directory() {
    DialEntry entry{};
    entry.entry_name.fill('-');
    entry.phone_number.fill(' ');
    std::copy_n("ATDT", 4, entry.phone_number.begin());
    entry.line_end = {0x0D, 0x0A};
    DialingDirectory directory{};
    directory.entries.fill(entry);
    return directory;
}

DirectoryImage directory_image(const DialingDirectory& directory) {
    return std::bit_cast<DirectoryImage>(directory);
}

DialingDirectory directory_from_image(const DirectoryImage& image) {
    return std::bit_cast<DialingDirectory>(image);
}

std::uint8_t& entry_byte(DialingDirectory& directory, int entry, int column) {
    return byte_of(directory, entry, column);
}

std::uint8_t entry_byte(const DialingDirectory& directory, int entry, int column) {
    return byte_of(directory, entry, column);
}

platform::FileControlBlock directory_file_control_block() {
    auto fcb = transfer::file_control_block("dialer  dat");
    fcb.record_size = record_size;
    return fcb;
}

setup::LoadResult load_dialing_directory(core::Terminal& t, std::uint8_t display_adapter) {
    t.dialer.dialing_page = display_adapter == platform::monochrome_adapter ? 0 : 1;
    LoadMessages out{t, t.video.get_cursor(screen::terminal_page)};
    t.video.set_cursor(screen::terminal_page, message_row, message_column);

    auto fcb = directory_file_control_block();
    const bool found = files(t).find_file(fcb);
    const bool opened = open_directory_file(t, fcb);
    setup::LoadResult result = setup::LoadResult::ok;
    if (opened) {
        result = load_existing_file(out, fcb);
    } else if (found) {
        result = out.fail(open_error_message);
    } else {
        result = create_new_file(out);
    }
    if (result == setup::LoadResult::ok) out.restore_cursor();
    return result;
}

void read_dialing_directory(core::Terminal& t) {
    screen::show_terminal_page(t);
    while (!read_once(t) && ask_to_retry(t)) {
    }
    note_terminal_cursor(t);
    show_dialing_page(t);
}

transfer::WriteOutcome store_dialing_directory(core::Terminal& t) {
    screen::show_terminal_page(t);
    const auto outcome =
        write_directory_file(t, t.dialer.directory, transfer::FileWrite::open_or_create);
    note_terminal_cursor(t);
    show_dialing_page(t);
    return outcome;
}

} // namespace nelmo::dialer
