#include "keyboard/key_tables.hpp"

#include "core/terminal.hpp"

namespace nelmo::keyboard {

constinit const KeyStringTable ansi_numeric_keys{};
constinit const KeyStringTable vt52_numeric_keys{};
constinit const KeyStringTable ansi_application_keys{};
constinit const KeyStringTable vt52_application_keys{};

KeyEntry look_up_key(const KeyStringTable& table, std::uint8_t scan) {
    if (scan >= key_table_size) return KeyEntry{};
    return table[scan];
}

bool is_application_table(const KeyStringTable* table) {
    return table == &ansi_application_keys || table == &vt52_application_keys;
}

void send_cursor_key(core::Terminal&, std::uint8_t) {}

} // namespace nelmo::keyboard
