// The KeyStringTables: for each PC scan code a string to send, a local command or a beep.
// The emulator keeps the tables in force by reference.
#pragma once

#include "platform/scan_codes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelmo::keyboard {

enum class KeyAction : std::uint8_t { local_command, beep, send_string };

// A key's string held in the entry itself: the tables then hold no pointers, so they are
// read-only data every process shares instead of data each one relocates at start.
class KeyText {
  public:
    static constexpr std::size_t longest = 11;
    constexpr KeyText() = default;
    // From a literal; in the tables, built at compile time, a longer string does not compile.
    constexpr KeyText(const char* text) {
        for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i) {
            if (i == longest) throw "a key string longer than KeyText::longest";
            chars_[i] = text[i];
            size_ = static_cast<std::uint8_t>(i + 1);
        }
    }
    constexpr operator const char*() const { return chars_.data(); } // NUL-terminated
    constexpr std::string_view view() const { return {chars_.data(), size_}; }

  private:
    std::array<char, longest + 1> chars_{};
    std::uint8_t size_ = 0;
};

struct KeyEntry {
    KeyAction action = KeyAction::beep;
    KeyText string; // for send_string
};

// One entry per scan code, 0x00 up to Ctrl-PgUp.
inline constexpr int key_table_size = platform::scan::ctrl_page_up + 1;

using KeyStringTable = std::array<KeyEntry, key_table_size>;

// The four tables, defined with their rows in keyboard/.
extern const KeyStringTable ansi_numeric_keys;
extern const KeyStringTable vt52_numeric_keys;
extern const KeyStringTable ansi_application_keys;
extern const KeyStringTable vt52_application_keys;

} // namespace nelmo::keyboard
