// The overlay of a file transfer, drawn over the terminal's picture and never into the video
// memory: a framed box with a title, the lines of a prompt or of the program's progress and a
// footer naming the keys; and the one line that tells how a transfer ended, over the status
// row.
#pragma once

#include "platform/video_memory.hpp"

#include <span>
#include <string>
#include <string_view>

namespace nelmo::frontend {

struct TransferBox {
    std::string_view title;
    std::span<const std::string_view> lines;
    std::string_view footer;
};

inline constexpr int transfer_box_width = 78;

// The box over `frame`; the screen position of the end of its first line (where a prompt's
// cursor stands).
platform::CursorPosition draw_transfer_box(platform::PageCells& frame, const TransferBox& box);
void draw_result_line(platform::PageCells& frame, std::string_view text);

} // namespace nelmo::frontend
