// Paints the visible video page into the user's terminal: only the cells that changed since
// the last paint, CP437 as UTF-8, PC attributes as SGR, the cursor and its shape.
#pragma once

#include "platform/video_memory.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelmo::platform::posix {

enum class Display : std::uint8_t { colour, monochrome };

// The SGR sequence that shows a PC attribute: CGA colour order mapped to ANSI order, the
// intensity bit as a bright foreground, blink as SGR 5; on the monochrome display the
// attribute's meaning there (underline, reverse, invisible, bright).
std::string attribute_sgr(std::uint8_t attribute, Display display);
void append_utf8(std::string& out, char32_t code_point);

enum class CursorStyle : std::uint8_t { hidden, block, underline };
CursorStyle cursor_style(std::uint16_t shape);

class ScreenPainter {
  public:
    explicit ScreenPainter(Display display = Display::colour) : display_(display) {}
    // Appends to `out` what brings the terminal from the last paint to `video`.
    void paint(const VideoMemory& video, std::string& out);
    // The same for a picture that is not the video memory's (the history view).
    void paint(const PageCells& cells, CursorPosition cursor, CursorStyle style, std::string& out);
    // The next paint redraws everything (after a resize or a message over the picture).
    void invalidate() { valid_ = false; }
    // How many rows of the picture the user's terminal shows, from the top: all of them, or
    // the terminal's lines on a terminal that has no row for the status row.
    void set_rows(int rows) {
        if (rows != rows_) invalidate();
        rows_ = rows;
    }
    // Puts the terminal's own attributes and cursor back, as they were before the first paint.
    static std::string_view reset_sequence();

  private:
    // The picture's rows, top to bottom, where they are: the video memory keeps its rows in
    // any order, and a copy of the page in order would be 4 KB more of stack at every paint.
    using PictureRows = std::array<const Row*, screen_rows>;
    void paint_rows(const PictureRows& rows, CursorPosition cursor, CursorStyle style,
                    std::string& out);
    void move_to(int row, int column, std::string& out);
    void set_attribute(std::uint8_t attribute, std::string& out);

    Display display_;
    bool valid_ = false;
    int rows_ = screen_rows;
    PageCells shown_{};
    int row_ = -1; // where the terminal's cursor is, -1 when not known
    int column_ = -1;
    int attribute_ = -1; // the attribute in force, -1 when not known
    CursorPosition shown_cursor_{-1, -1};
    CursorStyle shown_style_ = CursorStyle::block;
    bool style_known_ = false;
};

} // namespace nelmo::platform::posix
