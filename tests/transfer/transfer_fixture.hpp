// A terminal with keys and host bytes queued for the file commands, and the screen and the
// files they leave read back.
#pragma once

#include "platform/scan_codes.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace nelmo::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

struct TransferFixture : ::testing::Test {
    TestTerminal term;

    // Presses the command's key with the keys that answer its prompts queued, and runs.
    void command(std::uint8_t scan, std::string_view typed) {
        term.platform.keys.press(scan);
        term.platform.keys.type(typed);
        term.run();
    }
    void dos(std::uint8_t major) { term.t.startup.os_major_version = major; }
    // Keys typed once the program waits for a key with nothing else to come: keys queued
    // earlier would be taken (and dropped) by a running upload.
    void type_when_waiting(std::string text) {
        term.platform.on_starved = [this, text, typed = false]() mutable {
            if (typed) throw platform::VirtualStarved{};
            typed = true;
            term.platform.keys.type(text);
        };
    }
    // The rows of the terminal screen without trailing blanks, down to the last with text.
    std::string screen() const {
        std::vector<std::string> rows;
        for (int r = 0; r < 24; ++r)
            rows.push_back(term.trimmed_row(r));
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        std::string text;
        for (const auto& row : rows)
            text += row + "\n";
        return text;
    }
    std::string status_row() const { return term.row(24); }
    Bytes& file(const std::string& path) { return term.platform.disk.files[path]; }
    bool has_file(const std::string& path) const { return term.platform.disk.files.contains(path); }
};

} // namespace nelmo::testing
