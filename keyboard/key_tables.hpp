// The four KeyStringTables: for each PC scan code, a string to send, a local command or a beep.
#pragma once

#include "platform/scan_codes.hpp"

#include <array>
#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::keyboard {

enum class KeyAction : std::uint8_t { local_command, beep, send_string };

struct KeyEntry {
    KeyAction action = KeyAction::beep;
    const char* string = nullptr; // NUL-terminated, for send_string
};

// One entry per scan code, 0x00 up to Ctrl-PgUp.
inline constexpr int key_table_size = platform::scan::ctrl_page_up + 1;

using KeyStringTable = std::array<KeyEntry, key_table_size>;

extern const KeyStringTable ansi_numeric_keys;
extern const KeyStringTable vt52_numeric_keys;
extern const KeyStringTable ansi_application_keys;
extern const KeyStringTable vt52_application_keys;

// The entry for a scan code; beyond the table every key beeps.
KeyEntry look_up_key(const KeyStringTable& table, std::uint8_t scan);

bool is_application_table(const KeyStringTable* table);

// Up, Down, Right, Left as a local command of the application tables.
void send_cursor_key(core::Terminal& t, std::uint8_t scan);

} // namespace nelmo::keyboard
