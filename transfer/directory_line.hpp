// The line that shows the default drive and directory, and the free space of the drive; the
// file dialog and the directory command show them.
#pragma once

namespace nelmo::core {
struct Terminal;
}

namespace nelmo::transfer {

// "c:\DIR" (on DOS 1 "a:" alone) and LF CR, then from DOS 2 on the free-space line; the drive
// shown becomes `shown_drive`.
void show_directory_line(core::Terminal& t);
// "Drive c: " and the whole figure of free bytes, or " Invalid Drive"; CR LF.
void show_free_space(core::Terminal& t);

} // namespace nelmo::transfer
