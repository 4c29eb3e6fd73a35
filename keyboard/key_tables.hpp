// The four KeyStringTables: for each PC scan code, a string to send, a local command or a beep.
#pragma once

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

inline constexpr int key_table_size = 133; // scan codes 0x00-0x84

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
