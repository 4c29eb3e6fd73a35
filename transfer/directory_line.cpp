/*
 * Writes the default drive, its directory and its free space as display text. show_directory_line
 * also records the drive in shown_drive, which the directory command compares with a typed letter,
 * so it has to run before that input is handled.
 */
#include "transfer/directory_line.hpp"

#include "core/terminal.hpp"
#include "emulation/display.hpp"
#include "transfer/dos_files.hpp"

#include <string>

namespace nelmo::transfer {

namespace {

// Names from the disk are shown whole: a '$' in them is no end of text.
void show_name(core::Terminal& t, std::string_view text) {
    for (const char c : text)
        emulation::display_char(t, static_cast<std::uint8_t>(c));
}

char drive_letter(std::uint8_t drive) {
    return static_cast<char>('a' + drive);
}

} // namespace

void show_directory_line(core::Terminal& t) {
    auto& files = t.platform.files();
    const std::uint8_t drive = files.current_drive();
    t.transfer.shown_drive = drive;
    std::string line{drive_letter(drive), ':'};
    if (!dos1(t)) line += "\\" + files.current_directory();
    show_name(t, line);
    emulation::display_message(t, "\n\r");
    // Under DOS 1 the output ends with the drive letter.
    if (!dos1(t)) show_free_space(t);
}

void show_free_space(core::Terminal& t) {
    auto& files = t.platform.files();
    const std::uint8_t drive = files.current_drive();
    // current_drive counts from 0 but free_space from 1: drive c is 2 here and is passed as 3.
    const auto free_bytes = files.free_space(static_cast<std::uint8_t>(drive + 1));
    show_name(t, std::string("Drive ") + drive_letter(drive) + ": ");
    if (!free_bytes) {
        emulation::display_message(t, " Invalid Drive\r\n");
        return;
    }
    show_name(t, std::to_string(*free_bytes));
    emulation::display_message(t, "  bytes free\r\n");
}

} // namespace nelmo::transfer
