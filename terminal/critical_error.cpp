/*
 * Turns a critical error into the answer the file services act on. An error class with the
 * not_a_disk_error bit set ends the program with a message; other classes lead to a prompt that
 * repeats until a known letter arrives. Text and echo go through the emulator's display, so they
 * appear on the terminal page and can move its cursor.
 */
#include "terminal/critical_error.hpp"

#include "core/dos_hooks.hpp"
#include "core/terminal.hpp"
#include "core/waits.hpp"
#include "emulation/display.hpp"

namespace nelmo::terminal {

using namespace core;

namespace {

constexpr std::string_view fatal_fat_error = "\n\rFatal FAT Error. Program Terminating\n\r$";
constexpr std::string_view disk_error = "\n\rDisk not ready or Hard disk error\n\r$";
constexpr std::string_view answer_prompt = "Abort, Retry, Ignore? $";
constexpr std::string_view line_break = "\n\r$";

struct AnswerRow {
    std::uint8_t letter;
    platform::CriticalAnswer answer;
};

// Both cases are listed because the lookup compares exact codes.
constexpr AnswerRow answer_rows[] = {
    {'R', platform::CriticalAnswer::retry },
    {'r', platform::CriticalAnswer::retry },
    {'A', platform::CriticalAnswer::abort },
    {'a', platform::CriticalAnswer::abort },
    {'I', platform::CriticalAnswer::ignore},
    {'i', platform::CriticalAnswer::ignore},
};

} // namespace

platform::CriticalAnswer critical_error_handler(Terminal& t, std::uint8_t error_class) {
    // Tests one bit, so the other bits of the class do not matter here.
    if ((error_class & not_a_disk_error) != 0) {
        emulation::display_message(t, fatal_fat_error);
        t.platform.exit_message("Fatal FAT Error. Program Terminating\n");
        return platform::CriticalAnswer::abort;
    }
    emulation::display_message(t, disk_error);
    for (;;) {
        emulation::display_message(t, answer_prompt);
        const auto key = read_checked_key(t);
        // An extended key has no character to echo or look up, so it gets a new line, a beep and
        // the prompt again.
        if (key.extended()) {
            emulation::display_message(t, line_break);
            beep(t);
            continue;
        }
        // Echoed before the lookup, so a wrong letter is also shown before the beep.
        emulation::display_char(t, key.code);
        emulation::display_message(t, line_break);
        for (const auto& row : answer_rows) {
            if (row.letter == key.code) return row.answer;
        }
        beep(t);
    }
}

} // namespace nelmo::terminal
