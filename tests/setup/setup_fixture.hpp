// SET UP run on a fresh terminal from a script of keys; the SET UP page (page 1) keeps what
// was last drawn after leaving, so tests read it back there.
#pragma once

#include "platform/scan_codes.hpp"
#include "setup/setup_screen.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nelmo::setup {

// Keys as characters; "~" and a letter for an extended key: ~1 Ctrl-F1, ~R Right, ~L Left,
// ~F F1, ~U Up.
inline void queue_keys(platform::VirtualKeyboard& keyboard, std::string_view script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '~' || i + 1 == script.size()) {
            keyboard.type(script.substr(i, 1));
            continue;
        }
        switch (script[++i]) {
        case '1': keyboard.press(platform::scan::ctrl_f1); break;
        case 'R': keyboard.press(platform::scan::right); break;
        case 'L': keyboard.press(platform::scan::left); break;
        case 'F': keyboard.press(platform::scan::f1); break;
        case 'U': keyboard.press(platform::scan::up); break;
        default: keyboard.type(script.substr(i, 1)); break;
        }
    }
}

// The spaces that move the cursor from column 0 to `column` on row 22.
inline std::string to_column(int column) {
    return std::string(static_cast<std::size_t>(column), ' ');
}

// Keys for SET UP B (key 5): Space to `column`, then `key`, then Esc to leave. Built by
// appending, not by operator+ on a literal, which GCC 12 at -O3 warns about wrongly.
inline std::string setup_b_key_at(int column, std::string_view key) {
    std::string keys = "5";
    keys.append(static_cast<std::size_t>(column), ' ');
    keys += key;
    keys += '\033';
    return keys;
}

struct SetupFixture : ::testing::Test {
    testing::TestTerminal term;
    core::SettingsRecord& settings = term.t.settings;

    void run(std::string_view script) {
        queue_keys(term.platform.keys, script);
        run_setup(term.t);
    }
    std::string row(int r) const { return term.trimmed_row(r, 1); }
    platform::Cell cell(int r, int c) const { return term.cell(r, c, 1); }
    platform::CursorPosition setup_cursor() const { return term.cursor(1); }
};

} // namespace nelmo::setup
