/*
 * Builds one line of input key by key, changing the string and its echo on the screen together so
 * that they stay in step.
 */
#include "screen/line_input.hpp"

#include "core/dos_hooks.hpp"
#include "core/waits.hpp"
#include "platform/control_codes.hpp"
#include "screen/text_screen.hpp"

namespace nelmo::screen {

namespace {

using control::backspace;
constexpr std::uint8_t rubout = 0x7F;
using control::carriage_return;
constexpr std::uint8_t first_printable = 0x20;

void take_back(core::Terminal& t, std::string& text) {
    // With nothing typed, nothing is rubbed out, so text standing before the input stays.
    if (text.empty()) return;
    text.pop_back();
    console_out(t, backspace);
    console_out(t, ' ');
    console_out(t, backspace);
}

} // namespace

std::string read_line(core::Terminal& t, std::size_t max_count) {
    std::string text;
    for (;;) {
        const auto key = core::read_checked_key(t);
        if (key.code == carriage_return) {
            console_out(t, carriage_return);
            return text;
        }
        // Tested before the range check below, which would beep at 0x08 and store 0x7F as text.
        if (key.code == backspace || key.code == rubout) {
            take_back(t, text);
            continue;
        }
        // With `max_count` 13 the twelfth character fits (11 + 1 < 13) and the thirteenth beeps; 0
        // or 1 leaves room for none.
        if (key.extended() || key.code < first_printable || text.size() + 1 >= max_count) {
            core::beep(t);
            continue;
        }
        text += static_cast<char>(key.code);
        console_out(t, key.code);
    }
}

} // namespace nelmo::screen
