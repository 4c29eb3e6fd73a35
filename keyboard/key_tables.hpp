// The four KeyStringTables: for each PC scan code, a string to send, a local command or a beep.
#pragma once

#include "core/key_entry.hpp"
#include "platform/scan_codes.hpp"

#include <array>
#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::keyboard {

// The entry for a scan code; beyond the table every key beeps.
KeyEntry look_up_key(const KeyStringTable& table, std::uint8_t scan);

bool is_application_table(const KeyStringTable* table);

// Up, Down, Right, Left as a local command of the application tables.
void send_cursor_key(core::Terminal& t, std::uint8_t scan);

} // namespace nelmo::keyboard
