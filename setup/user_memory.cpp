// PARAMS.DAT holds the settings record as one 183-byte FCB record. The record in memory is
// replaced only by a whole record read from the file. A file this program creates and cannot
// finish writing is deleted again, so a full disk leaves no truncated PARAMS.DAT that would
// refuse every later start.
#include "setup/user_memory.hpp"

#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "screen/local_screen.hpp"
#include "screen/text_screen.hpp"
#include "setup/setup_screen.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/record_file.hpp"

#include <array>
#include <string>

namespace nelmo::setup {

namespace {

using Record = std::array<std::uint8_t, core::settings_size>;

constexpr std::uint16_t record_size = core::settings_size;
constexpr int message_row = platform::status_row;
constexpr int message_column = 40;
constexpr int prompt_row = 22;

constexpr std::string_view open_error = "Error While Opening USER MEMORY File";
constexpr std::string_view access_error = "USER MEMORY File Access Error";
constexpr std::string_view recall_prompt =
    "Can't find PARAMS.DAT. F1 to cancel, space to try again.";

platform::FileControlBlock params_fcb() {
    return transfer::file_control_block(params_name_block);
}

// The record as it goes to the file: the GroundTable reference always reads 0x0D85 there.
Record file_image(const core::SettingsRecord& settings) {
    Record image{};
    const auto live = core::settings_image(settings);
    std::copy(live.begin(), live.end(), image.begin());
    constexpr auto offset = offsetof(core::SettingsRecord, ground_table_ref);
    image[offset] = core::ground_table_word[0];
    image[offset + 1] = core::ground_table_word[1];
    return image;
}

// Reads one whole record of an open file; only a complete record replaces the settings.
bool read_settings(core::Terminal& t, platform::FileControlBlock& fcb) {
    Record image{};
    transfer::set_record(fcb, record_size);
    if (t.platform.files().read_record(fcb, image) != platform::record_read) return false;
    core::load_settings_image(t.settings,
                              std::span<const std::uint8_t, core::settings_size>(image));
    return true;
}

LoadResult fail(core::Terminal& t, std::string_view text, platform::CursorPosition cursor) {
    transfer::report_load_failure(t, text, cursor);
    return LoadResult::failed;
}

LoadResult load_existing(core::Terminal& t, platform::CursorPosition cursor) {
    auto& files = t.platform.files();
    auto fcb = params_fcb();
    if (!files.open_file(fcb)) return fail(t, open_error, cursor);
    const bool read = read_settings(t, fcb);
    files.close_file(fcb);
    if (!read) return fail(t, access_error, cursor);
    core::beep(t);
    return LoadResult::ok;
}

// A new file holds the built-in record, also when it went missing before a restart: changes
// that were never stored do not survive a restart.
LoadResult create_new(core::Terminal& t, platform::CursorPosition cursor) {
    auto fcb = params_fcb();
    const auto ground_table_ref = t.settings.ground_table_ref;
    t.settings = core::built_in_settings();
    t.settings.ground_table_ref = ground_table_ref;
    const auto outcome =
        transfer::write_record_file(t, fcb, file_image(t.settings), transfer::FileWrite::create);
    if (outcome != transfer::WriteOutcome::written) {
        return fail(t, transfer::failure_text(outcome, user_memory_texts), cursor);
    }
    transfer::report_file_created(t, user_memory_texts.created);
    return LoadResult::ok;
}

// A search that failed in the hardware looks like a missing file; creating it then would wipe
// the user's settings, so a file that still opens counts as there.
bool params_exist(core::Terminal& t) {
    auto& files = t.platform.files();
    if (files.find_file(params_fcb())) return true;
    auto probe = params_fcb();
    if (!files.open_file(probe)) return false;
    files.close_file(probe);
    return true;
}

void show_setup_page(core::Terminal& t) {
    t.video.select_page(t.setup.setup_page);
}

// The disk work may have moved the terminal cursor (the critical-error prompt writes there).
void finish_disk_access(core::Terminal& t) {
    t.setup.saved_terminal_cursor = t.video.get_cursor(screen::terminal_page);
    show_setup_page(t);
}

bool try_recall(core::Terminal& t) {
    auto& files = t.platform.files();
    auto fcb = params_fcb();
    if (!files.open_file(fcb)) return false;
    const bool read = read_settings(t, fcb);
    files.close_file(fcb);
    return read;
}

// True when the user asks to try again.
bool ask_retry(core::Terminal& t) {
    core::beep(t);
    show_setup_page(t);
    t.video.scroll_up(platform::Window{prompt_row, 0, prompt_row, platform::last_column}, 0,
                      platform::normal_video);
    screen::draw_setup_text(t, t.setup.setup_page, prompt_row, 0, recall_prompt);
    const auto key = core::read_checked_key(t);
    screen::show_terminal_page(t);
    return !key.extended();
}

} // namespace

void note_display_adapter(core::Terminal& t, std::uint8_t display_adapter) {
    t.setup.setup_page = display_adapter == platform::monochrome_adapter ? 0 : 1;
}

void apply_startup_adjustments(core::Terminal& t) {
    auto& s = t.settings;
    t.setup.com_port_digit = static_cast<char>('1' + (s.com_port & 1));
    if (s.uk_charset == 1) {
        t.emulator.g0_set = emulation::uk_set;
        t.emulator.g1_set = emulation::uk_set;
    }
    core::derive_stop_bit_flag(s);
}

LoadResult load_user_memory(core::Terminal& t, std::uint8_t display_adapter) {
    note_display_adapter(t, display_adapter);
    const auto cursor = t.video.get_cursor(screen::terminal_page);
    t.video.set_cursor(screen::terminal_page, message_row, message_column);
    const LoadResult result = params_exist(t) ? load_existing(t, cursor) : create_new(t, cursor);
    if (result == LoadResult::failed) return result;
    apply_startup_adjustments(t);
    t.video.set_cursor(screen::terminal_page, cursor.row, cursor.column);
    return LoadResult::ok;
}

transfer::WriteOutcome store_user_memory(core::Terminal& t) {
    screen::show_terminal_page(t);
    auto fcb = params_fcb();
    const auto outcome = transfer::write_record_file(t, fcb, file_image(t.settings),
                                                     transfer::FileWrite::open_or_create);
    finish_disk_access(t);
    return outcome;
}

void recall_user_memory(core::Terminal& t) {
    screen::show_terminal_page(t);
    while (!try_recall(t)) {
        if (!ask_retry(t)) break;
    }
    finish_disk_access(t);
}

} // namespace nelmo::setup
