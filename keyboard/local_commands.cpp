#include "keyboard/local_commands.hpp"

#include "core/main_loop.hpp"
#include "core/terminal.hpp"

namespace nelmo::keyboard {

namespace {

void unassigned(core::Terminal& t, std::uint8_t) {
    core::beep(t);
}

constexpr std::array<LocalCommand, key_table_size> make_table() {
    std::array<LocalCommand, key_table_size> table{};
    table.fill(unassigned);
    return table;
}

} // namespace

constinit const std::array<LocalCommand, key_table_size> local_command_table = make_table();

void run_local_command(core::Terminal& t, std::uint8_t scan) {
    if (scan >= key_table_size) {
        core::beep(t);
        return;
    }
    local_command_table[scan](t, scan);
}

} // namespace nelmo::keyboard
