// The LocalCommandTable: what an extended key does when its KeyStringTable entry is 0.
#pragma once

#include "keyboard/key_tables.hpp"
#include "platform/platform.hpp"
#include "platform/scan_codes.hpp"

#include <array>
#include <cstdint>

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::terminal {

using LocalCommand = void (*)(core::Terminal& t, std::uint8_t scan);

extern const std::array<LocalCommand, keyboard::key_table_size> local_command_table;

void run_local_command(core::Terminal& t, std::uint8_t scan);
// The entry of every scan code without a command of its own: it beeps.
bool is_unassigned(LocalCommand command);

} // namespace nelmo::terminal
