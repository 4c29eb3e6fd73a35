/*
 * Checks VideoMemory by reading back what writes, cursor moves, teletype output and scrolls have
 * done. The scroll tests start from a page on which every row holds its own letter, so a string of
 * letters read down one column shows where each row has gone, and attribute 0x01 tells moved cells
 * from blanks filled with 0x70. Windows narrower than the screen and full-width ones are tested
 * apart; the latter are also scrolled several times in a row and then written to.
 */
#include "platform/video_memory.hpp"
#include "platform/virtual/virtual_platform.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform {
namespace {

// Fills every row of page 0 with the row's letter, attribute 0x01.
VideoMemory lettered() {
    VideoMemory video;
    for (int row = 0; row < screen_rows; ++row) {
        // write_cells leaves the cursor where it is, so each row has to be addressed anew. Row 24
        // gets 'Y'.
        video.set_cursor(0, row, 0);
        video.write_cells(0, static_cast<std::uint8_t>('A' + row), 0x01, screen_columns);
    }
    return video;
}

// Both from and to are included, so 2 to 6 gives five letters.
std::string column_letters(const VideoMemory& video, int column, int from, int to) {
    std::string letters;
    for (int row = from; row <= to; ++row)
        letters += static_cast<char>(video.cell(0, row, column).code);
    return letters;
}

struct ScrollCase {
    const char* what;
    bool up;
    int count;
    std::string rows_2_to_6; // column 10
};

class Scroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scroll, MovesTheWindowAndBlanksWhatComesFree) {
    const auto& c = GetParam();
    VideoMemory video = lettered();
    // The order is top, left, bottom, right, with the edges included: rows 2 to 6 and columns 5 to
    // 20. Columns 4 and 21 and rows 1 and 7, read below, are the nearest cells that must not
    // change.
    const Window window{2, 5, 6, 20};
    if (c.up) {
        video.scroll_up(window, c.count, 0x70);
    } else {
        video.scroll_down(window, c.count, 0x70);
    }
    EXPECT_EQ(column_letters(video, 10, 2, 6), c.rows_2_to_6) << c.what;
    EXPECT_EQ(column_letters(video, 4, 2, 6), "CDEFG") << "outside the window";
    EXPECT_EQ(column_letters(video, 21, 2, 6), "CDEFG") << "outside the window";
    EXPECT_EQ(video.cell(0, 1, 10).code, 'B');
    EXPECT_EQ(video.cell(0, 7, 10).code, 'H');
    for (int row = 2; row <= 6; ++row) {
        const Cell cell = video.cell(0, row, 10);
        // Cells that came free take the attribute given to the scroll, and cells that moved bring
        // their own along.
        EXPECT_EQ(cell.attribute, cell.code == ' ' ? 0x70 : 0x01) << c.what;
    }
}

// The window starts as CDEFG. Up 2 brings E, F and G to its top and blanks two rows, "EFG  "; down
// 3 leaves only C and D, at the bottom. A count of 0 blanks the whole window, and so does one of
// its height, 5, or, scrolling up, more.
const ScrollCase scroll_cases[] = {
    {"up 1",                    true,  1, "DEFG "},
    {"up 2",                    true,  2, "EFG  "},
    {"up 0 blanks",             true,  0, "     "},
    {"up by height blanks",     true,  5, "     "},
    {"up beyond height blanks", true,  9, "     "},
    {"down 1",                  false, 1, " CDEF"},
    {"down 3",                  false, 3, "   CD"},
    {"down 0 blanks",           false, 0, "     "},
    {"down by height blanks",   false, 5, "     "},
};

INSTANTIATE_TEST_SUITE_P(Cases, Scroll, ::testing::ValuesIn(scroll_cases),
                         nelmo::testing::CaseName{});

// Full-width scrolls move whole rows; the page still reads back in screen order afterwards,
// through every accessor, and writes land on the screen row they name.
struct RowScroll {
    bool up;
    int top;
    int bottom;
    int count;
};

struct WholeRowCase {
    const char* what;
    std::vector<RowScroll> scrolls;
    std::string column_0; // rows 0-24
};

class WholeRows : public ::testing::TestWithParam<WholeRowCase> {};

TEST_P(WholeRows, ScrollAndReadBackInScreenOrder) {
    const auto& c = GetParam();
    VideoMemory video = lettered();
    for (const auto& s : c.scrolls) {
        const Window window{s.top, 0, s.bottom, screen_columns - 1};
        if (s.up) {
            video.scroll_up(window, s.count, 0x70);
        } else {
            video.scroll_down(window, s.count, 0x70);
        }
    }
    EXPECT_EQ(column_letters(video, 0, 0, screen_rows - 1), c.column_0) << c.what;
    // Taken before the writes further down, so that the last check can compare with the page as
    // the scrolls left it.
    const PageCells snapshot = video.cells(0);
    for (int row = 0; row < screen_rows; ++row) {
        EXPECT_EQ(snapshot[row], video.row(0, row)) << c.what << ", row " << row;
        EXPECT_EQ(snapshot[row][79], video.cell(0, row, 79)) << c.what << ", row " << row;
        EXPECT_EQ(snapshot[row][0].attribute, snapshot[row][0].code == ' ' ? 0x70 : 0x01);
    }
    // Writes through the cursor must also find the right row after the scrolls: 'a' to 'y' have to
    // read back from top to bottom.
    for (int row = 0; row < screen_rows; ++row) {
        video.set_cursor(0, row, 0);
        video.write_cells(0, static_cast<std::uint8_t>('a' + row), 0x02, 2);
        EXPECT_EQ(video.read_cell(0), (Cell{static_cast<std::uint8_t>('a' + row), 0x02}));
    }
    EXPECT_EQ(column_letters(video, 1, 0, screen_rows - 1), "abcdefghijklmnopqrstuvwxy") << c.what;
    // Only columns 0 and 1 were written, so column 2 still holds what the scrolls left there.
    EXPECT_EQ(video.cell(0, 0, 2), snapshot[0][2]) << c.what;
}

// In "region up then down" rows 5 to 10 hold FGHIJK. Up 2 makes that HIJK and two blanks, and down
// 1 then gives a blank, HIJK and a blank. Thirty single scrolls of a 24-row region push out all
// its letters, while Y on row 24, outside the region, stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeRows,
    ::testing::ValuesIn(std::vector<WholeRowCase>{
        {"page up 1",            {{true, 0, 24, 1}},                    "BCDEFGHIJKLMNOPQRSTUVWXY "},
        {"terminal rows up 3",   {{true, 0, 23, 3}},                    "DEFGHIJKLMNOPQRSTUVWX   Y"},
        {"region up then down",  {{true, 5, 10, 2}, {false, 5, 10, 1}}, "ABCDE HIJK LMNOPQRSTUVWXY"},
        {"region down 2",        {{false, 3, 7, 2}},                    "ABC  DEFIJKLMNOPQRSTUVWXY"},
        {"many turns of a page", std::vector<RowScroll>(30,             {true, 0, 23, 1}),
         "                        Y"},
        {"one row region",                      {{true, 4, 4, 1}},                                            "ABCD FGHIJKLMNOPQRSTUVWXY"                                },
}),
    nelmo::testing::CaseName{});

TEST(VideoMemory, WriteCellsRepeatsWithoutMovingTheCursor) {
    VideoMemory video;
    // Two of the four cells fit on row 3; the other two go to columns 0 and 1 of row 4, and column
    // 2 keeps the blank of a new page.
    video.set_cursor(0, 3, 78);
    video.write_cells(0, 'x', 0x70, 4);
    EXPECT_EQ(video.cell(0, 3, 78), (Cell{'x', 0x70}));
    EXPECT_EQ(video.cell(0, 3, 79), (Cell{'x', 0x70}));
    EXPECT_EQ(video.cell(0, 4, 0), (Cell{'x', 0x70})) << "continues on the next row";
    EXPECT_EQ(video.cell(0, 4, 2), (Cell{' ', 0x07}));
    EXPECT_EQ(video.get_cursor(0), (CursorPosition{3, 78}));
}

TEST(VideoMemory, WriteCharsKeepsAttributes) {
    VideoMemory video = lettered();
    video.set_cursor(0, 0, 0);
    // Only the character codes are replaced; the 0x01 from lettered() stays.
    video.write_chars(0, 'z', 2);
    EXPECT_EQ(video.cell(0, 0, 1), (Cell{'z', 0x01}));
    EXPECT_EQ(video.read_cell(0), (Cell{'z', 0x01}));
}

TEST(VideoMemory, PagesHaveTheirOwnCellsAndCursors) {
    VideoMemory video;
    video.set_cursor(1, 5, 6);
    video.write_cells(1, 'p', 0x07);
    EXPECT_EQ(video.cell(0, 5, 6).code, ' ');
    EXPECT_EQ(video.get_cursor(0), (CursorPosition{0, 0}));
    EXPECT_EQ(video.get_cursor(1), (CursorPosition{5, 6}));
    video.select_page(1);
    EXPECT_EQ(video.visible_page(), 1);
}

TEST(VideoMemory, CursorStaysOnTheScreen) {
    VideoMemory video;
    // A position off the screen is not refused but brought to the nearest edge, each coordinate by
    // itself.
    video.set_cursor(0, 40, 200);
    EXPECT_EQ(video.get_cursor(0), (CursorPosition{24, 79}));
    video.set_cursor(0, -3, -1);
    EXPECT_EQ(video.get_cursor(0), (CursorPosition{0, 0}));
}

TEST(VideoMemory, TeletypeKeepsAttributesWrapsAndScrollsThePage) {
    VideoMemory video = lettered();
    video.set_cursor(0, 24, 78);
    EXPECT_FALSE(video.teletype('1'));
    // The write to the last column wraps and scrolls at once, without waiting for another
    // character. The cursor is then at the start of row 24, and the '1' written on that row is
    // found on row 23.
    EXPECT_FALSE(video.teletype('2'));
    EXPECT_EQ(video.get_cursor(0), (CursorPosition{24, 0}));
    EXPECT_EQ(video.cell(0, 23, 78), (Cell{'1', 0x01})) << "scrolled up with the page";
    EXPECT_EQ(video.cell(0, 0, 0).code, 'B');
    EXPECT_TRUE(video.teletype(0x07)) << "the caller sounds BEL";
    video.teletype('\r');
    EXPECT_EQ(video.get_cursor(0).column, 0);
    // The 'a' moves the cursor to column 1 and the backspace takes it back to 0.
    video.teletype('a');
    video.teletype('\b');
    EXPECT_EQ(video.get_cursor(0).column, 0);
}

TEST(VideoMemory, GenerationMovesWithEveryChange) {
    VideoMemory video;
    const auto before = video.generation();
    video.set_cursor(0, 1, 1);
    // The number has only to grow; by how much is left open.
    EXPECT_GT(video.generation(), before);
}

} // namespace
} // namespace nelmo::platform
