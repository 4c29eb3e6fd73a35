/*
 * Builds the notice for a terminal below the minimum size; its line break carries \r because raw
 * mode adds none to \n.
 */
#include "platform/posix/tty/screen_fit.hpp"

namespace nelmo::platform::posix {

std::string too_small_message(TerminalSize size) {
    return "NELMO needs a terminal of at least " + std::to_string(screen_columns) +
           " columns and " + std::to_string(terminal_rows) + " rows.\r\nThis one has " +
           std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
           " rows: make it larger and the screen comes back.";
}

} // namespace nelmo::platform::posix
