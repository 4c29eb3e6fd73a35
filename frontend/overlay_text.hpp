// What the frontend's overlays draw with: text into a row of cells and rows laid out in
// columns, on a picture that the painter shows in place of the video memory's. The overlays
// compose such a picture over a copy of the screen and never write the video memory.
#pragma once

#include "platform/video_memory.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nelmo::frontend {

using platform::Cell;
using platform::PageCells;
using platform::Row;

// Writes `text` (CP437 codes) into `row` from `column` on, cut at the right edge.
void put_text(Row& row, int column, std::string_view text, std::uint8_t attribute);
// A whole row of `text`, blanks after it.
void fill_row(Row& row, std::string_view text, std::uint8_t attribute);
// `items` laid out across `columns` equal columns, row after row from `first_row`; returns the
// row after the last one used.
int put_columns(PageCells& frame, int first_row, std::span<const std::string> items, int columns,
                std::uint8_t attribute);
// `text` over the end of `row`, right-aligned: the moment's notice over the status row.
void put_right(Row& row, std::string_view text, std::uint8_t attribute);

} // namespace nelmo::frontend
