// Ctrl-F2: shows the default drive, its current directory and free space, and changes the
// default drive and, from DOS 2 on, the current directory.
#include "transfer/transfer_commands.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "screen/status_line.hpp"
#include "transfer/directory_line.hpp"
#include "transfer/dos_files.hpp"
#include "transfer/file_dialog.hpp"

namespace nelmo::transfer {

namespace {

enum class Step : std::uint8_t { ask_again, done };

void show(core::Terminal& t, std::string_view text) {
    emulation::display_message(t, text);
}

// A letter and a colon first name a drive; it is selected when it is not the one shown.
void change_drive(core::Terminal& t, char letter) {
    const auto drive = static_cast<std::uint8_t>((letter & 0x5F) - 'A');
    if (drive == t.transfer.shown_drive) return;
    t.platform.files().select_drive(drive);
    show(t, "Default drive changed\n\r");
}

Step change_default(core::Terminal& t, const std::string& text) {
    const bool drive_prefix = text.size() >= 2 && text[1] == ':';
    if (drive_prefix) change_drive(t, text[0]);
    if ((drive_prefix && text.size() == 2) || dos1(t)) return Step::done;
    if (t.platform.files().change_directory(text)) return Step::done;
    show(t, "Directory on default drive not found - not changed\n\r");
    return Step::ask_again;
}

} // namespace

void directory_command(core::Terminal& t) {
    screen::show_local_label(t);
    for (;;) {
        show(t, "\n\rCurrent default directory is\n\r>");
        show_directory_line(t);
        show(t, dos1(t)
                    ? "Enter new default drive\n\r[d:]\n\r>"
                    : "Enter new default directory\n\r[[d:][\\][dirname][\\dirname[...]]]\n\r>");
        const std::string text = read_dialog_line(t, name_line);
        if (text.empty() || change_default(t, text) == Step::done) break;
    }
    show(t, "Default directory is now\n\r>");
    show_directory_line(t);
    screen::show_online_label(t);
}

} // namespace nelmo::transfer
