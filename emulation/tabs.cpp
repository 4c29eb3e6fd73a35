// Tab stops live in the settings record, so what the host sets is what SET UP A shows and what
// USER MEMORY saves. HT skips to the next stop without wrapping or scrolling.
#include "emulation/tabs.hpp"

#include "core/terminal.hpp"
#include "emulation/printer.hpp"
#include "screen/text_screen.hpp"

namespace nelmo::emulation {

namespace {

constexpr Byte no_stop = 0x00;
using platform::last_column;

platform::CursorPosition cursor(const core::Terminal& t) {
    return t.video.get_cursor(screen::terminal_page);
}

Byte& stop_at_cursor(core::Terminal& t) {
    return t.settings.tab_stops[static_cast<std::size_t>(cursor(t).column)];
}

} // namespace

// A copy of the skipped columns goes to the printer as blanks under auto print.
void horizontal_tab(core::Terminal& t, std::uint8_t) {
    const auto [row, column] = cursor(t);
    if (column >= last_column) return;
    for (int k = column + 1; k <= last_column; ++k) {
        if (t.settings.tab_stops[static_cast<std::size_t>(k)] == core::tab_stop) {
            t.video.set_cursor(screen::terminal_page, row, k);
            return;
        }
        auto_print_copy(t, ' ');
    }
    t.video.set_cursor(screen::terminal_page, row, last_column);
}

void set_tab_stop(core::Terminal& t, std::uint8_t) {
    set_tab_at_cursor(t);
}

void tab_clear(core::Terminal& t, std::uint8_t) {
    switch (t.emulator.params[0]) {
    case 0: clear_tab_at_cursor(t); return;
    case 3: clear_all_tabs(t); return;
    default: return;
    }
}

void set_tab_at_cursor(core::Terminal& t) {
    stop_at_cursor(t) = core::tab_stop;
}

void clear_tab_at_cursor(core::Terminal& t) {
    stop_at_cursor(t) = no_stop;
}

void clear_all_tabs(core::Terminal& t) {
    t.settings.tab_stops.fill(no_stop);
}

} // namespace nelmo::emulation
