/*
 * Limits what a transfer adds to the scroll history for as long as the object lives, from
 * constructor to destructor.
 */
#include "transfer/transfer_lines.hpp"

#include "core/terminal.hpp"
#include "screen/text_screen.hpp"

#include <algorithm>
#include <string>

namespace nelmo::transfer {

TransferLinesLeftOut::TransferLinesLeftOut(core::Terminal& t) : t_(t) {
    const int row = t.video.get_cursor(screen::terminal_page).row;
    // A cursor on row 9 passes 10, so the cursor's own line still counts as session.
    t.platform.history().leave_out_after(static_cast<std::size_t>(row) + 1);
}

TransferLinesLeftOut::~TransferLinesLeftOut() {
    auto& history = t_.platform.history();
    const auto left_out = history.keep_again();
    if (left_out == 0) return;
    const std::string text =
        "(" + std::to_string(left_out) + " lines of the XMODEM transfer left out of the history)";
    platform::Row row{};
    // Text longer than a row is cut; a shorter one leaves the remaining cells value-initialized.
    std::transform(text.begin(), text.begin() + std::min(text.size(), row.size()), row.begin(),
                   [](char c) { return platform::Cell{static_cast<std::uint8_t>(c)}; });
    history.keep(row);
}

} // namespace nelmo::transfer
