// The printer's bytes as a text file takes them: code page 437 as UTF-8 and LF line ends. The
// printer's own controls (CR, form feed, BS, BEL, NUL) have no place in text and are left out;
// the other low codes reach the printer only as the screen's glyphs (special graphics) and
// are written as those glyphs.
#pragma once

#include <cstdint>
#include <string_view>

namespace nelmo::platform::posix {

std::string_view printer_text(std::uint8_t byte);

} // namespace nelmo::platform::posix
