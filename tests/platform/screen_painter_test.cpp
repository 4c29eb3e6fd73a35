/*
 * Checks the drawing of the PC screen on a terminal by comparing the escape sequences produced.
 * Plain functions are tested from tables: attribute to SGR, cursor shape to style, terminal size
 * to fit. The Painter tests change a VideoMemory and paint it again with the same ScreenPainter,
 * which remembers what it last drew. Most of them therefore paint once first and throw that output
 * away, so that the next paint shows the change alone.
 */
#include "platform/posix/tty/screen_painter.hpp"

#include "platform/posix/tty/screen_fit.hpp"

#include <gtest/gtest.h>

namespace nelmo::platform::posix {
namespace {

struct SgrCase {
    std::uint8_t attribute;
    Display display;
    const char* sgr;
};

class AttributeSgr : public testing::TestWithParam<SgrCase> {};

TEST_P(AttributeSgr, ShowsThePcAttribute) {
    const auto& c = GetParam();
    EXPECT_EQ(attribute_sgr(c.attribute, c.display), c.sgr);
}

// In colour the low four bits are the foreground and bits 4 to 6 the background, and the PC
// numbers red and blue the other way round from SGR. So 0x14 is foreground 4, red, SGR 31, on
// background 1, blue, SGR 44. Each sequence starts with 0, so nothing of the attribute before it
// lingers.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeSgr,
    testing::Values(SgrCase{0x07, Display::colour, "\033[0;37;40m"},
                    SgrCase{0x70, Display::colour, "\033[0;30;47m"},
                    SgrCase{0x0F, Display::colour, "\033[0;97;40m"},   // intensity: bright
                    SgrCase{0x87, Display::colour, "\033[0;37;40;5m"}, // blink
                    SgrCase{0x14, Display::colour, "\033[0;31;44m"},   // CGA red on blue
                    SgrCase{0x3E, Display::colour, "\033[0;93;46m"},   // yellow on cyan
                    SgrCase{0x01, Display::monochrome, "\033[0;4m"},   // underline
                    SgrCase{0x09, Display::monochrome, "\033[0;1;4m"}, // bright underline
                    SgrCase{0x70, Display::monochrome, "\033[0;7m"},   // reverse
                    SgrCase{0x07, Display::monochrome, "\033[0m"},
                    SgrCase{0x00, Display::monochrome, "\033[0;8m"},   // invisible
                    SgrCase{0x01, Display::colour, "\033[0;34;40m"})); // blue, not underline

// The high byte is the first scan line of the cursor and the low byte the last: 0x0607 covers two
// lines at the bottom, 0x0007 runs from the top. Bit 5 of the high byte, as in 0x2000, switches
// the cursor off.
TEST(CursorStyle, FollowsTheShape) {
    EXPECT_EQ(cursor_style(0x0607), CursorStyle::underline);
    EXPECT_EQ(cursor_style(0x0B0C), CursorStyle::underline);
    EXPECT_EQ(cursor_style(0x0007), CursorStyle::block);
    EXPECT_EQ(cursor_style(0x000C), CursorStyle::block);
    EXPECT_EQ(cursor_style(0x2000), CursorStyle::hidden);
}

class Painter : public testing::Test {
  protected:
    // The string starts empty at each call while the painter keeps its memory, so the result is
    // what this one paint adds.
    std::string paint() {
        std::string out;
        painter.paint(video, out);
        return out;
    }
    VideoMemory video;
    ScreenPainter painter;
};

TEST_F(Painter, FirstPaintDrawsEveryCell) {
    const std::string out = paint();
    EXPECT_NE(out.find("\033[1;1H"), std::string::npos);
    EXPECT_NE(out.find("\033[25;1H"), std::string::npos); // the status row too
}

TEST_F(Painter, RepaintsOnlyWhatChanged) {
    paint();
    video.set_cursor(0, 5, 10);
    video.write_cells(0, 'A', 0x07, 2);
    const std::string out = paint();
    // Video memory counts rows and columns from 0 and the terminal from 1, so row 5, column 10
    // becomes 6;11. Writing cells leaves the cursor where it was, hence the same position again
    // after the text.
    EXPECT_NE(out.find("\033[6;11HAA"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033[1;1H"), std::string::npos);
    EXPECT_NE(out.find("\033[6;11H\033[3 q"), std::string::npos) << out; // cursor put back
}

TEST_F(Painter, NothingChangedPaintsNothing) {
    paint();
    EXPECT_EQ(paint(), "");
}

TEST_F(Painter, GlyphsAreCp437AsUtf8) {
    paint();
    video.set_cursor(0, 0, 0);
    video.write_cells(0, 0x01, 0x07);
    video.set_cursor(0, 0, 1);
    video.write_cells(0, 0x7F, 0x07);
    video.set_cursor(0, 0, 2);
    video.write_cells(0, 0xE0, 0x07);
    const std::string out = paint();
    // The three glyphs must follow one another with nothing between them: neighbouring changed
    // cells form one run, without a cursor move for each.
    EXPECT_NE(out.find("\342\230\272\342\214\202\316\261"), std::string::npos) << out; // ☺⌂α
}

TEST_F(Painter, AttributeChangesEmitSgrOnce) {
    paint();
    video.set_cursor(0, 2, 0);
    video.write_cells(0, 'x', 0x70, 3);
    const std::string out = paint();
    EXPECT_NE(out.find("\033[0;30;47mxxx"), std::string::npos) << out;
}

TEST_F(Painter, CursorMoveAloneIsOneSequence) {
    paint();
    video.set_cursor(0, 3, 4);
    EXPECT_EQ(paint(), "\033[4;5H");
}

TEST_F(Painter, ShapeChangeIsDecscusr) {
    paint();
    video.set_cursor_shape(0x0007);
    // The style goes out before the cursor is shown; no position is sent, as the cursor has not
    // moved.
    EXPECT_EQ(paint(), "\033[1 q\033[?25h");
}

TEST_F(Painter, ShowsTheVisiblePage) {
    paint();
    video.set_cursor(1, 0, 0);
    video.write_cells(1, 'S', 0x07);
    // A capital S occurs in none of the sequences expected here, so finding it means that the cell
    // was drawn.
    EXPECT_EQ(paint().find('S'), std::string::npos); // page 1 is not shown yet
    video.select_page(1);
    EXPECT_NE(paint().find('S'), std::string::npos);
}

TEST_F(Painter, InvalidateRedrawsAll) {
    paint();
    painter.invalidate();
    EXPECT_NE(paint().find("\033[1;1H"), std::string::npos);
}

TEST_F(Painter, OnTwentyFourRowsTheStatusRowIsNeverPainted) {
    painter.set_rows(terminal_rows);
    std::string out = paint();
    EXPECT_NE(out.find("\033[24;1H"), std::string::npos) << "the terminal's last line";
    EXPECT_EQ(out.find("\033[25;"), std::string::npos) << "a row the terminal does not have";
    video.set_cursor(0, status_row, 3);
    video.write_cells(0, 'M', 0x07);
    out = paint();
    EXPECT_EQ(out.find('M'), std::string::npos) << out;
    // The M was written while its row was left out, and must appear now although nothing has
    // changed in video memory since.
    painter.set_rows(screen_rows);
    out = paint();
    EXPECT_NE(out.find("\033[1;1H"), std::string::npos) << "a change of rows redraws all";
    EXPECT_NE(out.find("\033[25;1H   M"), std::string::npos) << out;
}

struct FitCase {
    TerminalSize size;
    ScreenFit fit;
};

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, FollowsTheTerminalsSize) {
    EXPECT_EQ(screen_fit(GetParam().size), GetParam().fit);
}

// Both limits count separately: 200 columns do not make up for a missing row, and at 79 columns
// even 25 rows are too small.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Fit,
    testing::Values(
        FitCase{
            {80, 25},
            ScreenFit::whole
},
        FitCase{{132, 50}, ScreenFit::whole}, FitCase{{80, 24}, ScreenFit::no_status_row},
        FitCase{{200, 24}, ScreenFit::no_status_row}, FitCase{{80, 23}, ScreenFit::too_small},
        FitCase{{79, 25}, ScreenFit::too_small}, FitCase{{60, 20}, ScreenFit::too_small}));

TEST(TooSmall, NamesTheSmallestSizeAndTheTerminalsOwn) {
    EXPECT_EQ(too_small_message({60, 20}),
              "NELMO needs a terminal of at least 80 columns and 24 rows.\r\n"
              "This one has 60 columns and 20 rows: make it larger and the screen comes back.");
}

} // namespace
} // namespace nelmo::platform::posix
