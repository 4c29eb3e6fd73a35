/*
 * Drives a whole terminal for tests: the constructor powers it on, the input helpers queue bytes
 * or keys on the virtual platform and then run the main loop until idle, and the readers copy out
 * screen rows, sent bytes or printed ones.
 */
#include "tests/support/test_terminal.hpp"
#include "terminal/startup.hpp"

namespace nelmo::testing {

TestTerminal::TestTerminal() {
    terminal::power_on(t);
}

void TestTerminal::receive(std::string_view bytes) {
    platform.com1.inject(bytes);
    run();
}

void TestTerminal::type(std::string_view text) {
    platform.keys.type(text);
    run();
}

void TestTerminal::press(std::uint8_t scan) {
    platform.keys.press(scan);
    run();
}

std::string TestTerminal::row(int r, int page) const {
    return platform::row_text(t.video, page, r);
}

std::string TestTerminal::trimmed_row(int r, int page) const {
    std::string text = row(r, page);
    // A blank row finds npos, which wraps to 0 when 1 is added, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string TestTerminal::sent() const {
    return std::string(platform.com1.sent.begin(), platform.com1.sent.end());
}

std::string TestTerminal::printed() const {
    return std::string(platform.printer_port.printed.begin(), platform.printer_port.printed.end());
}

} // namespace nelmo::testing
