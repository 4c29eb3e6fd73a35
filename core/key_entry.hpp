// The KeyStringTables: for each PC scan code a string to send, a local command or a beep.
// The emulator keeps the tables in force by reference.
#pragma once

#include "platform/scan_codes.hpp"

#include <array>
#include <cstdint>

namespace nelmo::keyboard {

enum class KeyAction : std::uint8_t { local_command, beep, send_string };

struct KeyEntry {
    KeyAction action = KeyAction::beep;
    const char* string = nullptr; // NUL-terminated, for send_string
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
