/*
 * Checks the store of lines that have scrolled off the terminal, first by itself and then behind a
 * running terminal. Lines are numbered from 0 in the order they are kept, and the tests read them
 * by number from oldest() up to end(). The compact form is compared with plain copies of the same
 * lines, some shaped to be awkward and some from a repeatable sequence. The last part feeds host
 * output to a terminal and looks at which scrolls add a line, and at SET UP and the Dialing
 * Directory, which must add none.
 */
#include "platform/history.hpp"

#include "platform/cp437.hpp"

#include "dialer/dialing_directory.hpp"
#include "dialer/dialing_screen.hpp"
#include "setup/setup_screen.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelmo::platform {
namespace {

// A row known by its first cell, which is the one letters() reads back.
Row row_of(char letter) {
    Row row{};
    row[0] = Cell{static_cast<std::uint8_t>(letter), 0x07};
    return row;
}

std::string letters(const History& history) {
    std::string out;
    for (auto n = history.oldest(); n < history.end(); ++n)
        out += static_cast<char>(history.line(n)[0].code);
    return out;
}

// The lines a to e get the numbers 0 to 4. With room for three, a and b are dropped, but the
// others keep their numbers: oldest() is 2 and end() is 5, one past the last line.
TEST(History, KeepsTheNewestLinesUpToItsLimitAcrossTheWrap) {
    History history;
    history.set_limit(3);
    for (const char c : std::string("abcde"))
        history.keep(row_of(c));
    EXPECT_EQ(letters(history), "cde");
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history.oldest(), 2u);
    EXPECT_EQ(history.end(), 5u);
    EXPECT_FALSE(history.holds(1)) << "dropped when the ring wrapped";
    EXPECT_TRUE(history.holds(2));
    EXPECT_FALSE(history.holds(5)) << "not kept yet";
}

// Two more lines are spared, so b and c go in while d, e and f are left out and counted.
// keep_again() returns that count of 3 and clears it, and g is kept as usual.
TEST(History, LeavesOutTheLinesAfterTheSparedOnesUntilToldToKeepThemAgain) {
    History history;
    history.set_limit(10);
    history.keep(row_of('a'));
    history.leave_out_after(2);
    for (const char c : std::string("bcdef"))
        history.keep(row_of(c));
    EXPECT_EQ(history.keep_again(), 3u);
    history.keep(row_of('g'));
    EXPECT_EQ(letters(history), "abcg");
    EXPECT_EQ(history.keep_again(), 0u) << "counted once";
}

// The line kept before the limit was set goes as well, and end() is back at 0: a line that is
// refused gets no number.
TEST(History, WithALimitOfZeroKeepsNothing) {
    History history;
    history.keep(row_of('a'));
    history.set_limit(0);
    history.keep(row_of('b'));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(history.end(), 0u);
}

TEST(History, ANewLimitStartsAfresh) {
    History history;
    history.set_limit(2);
    history.keep(row_of('a'));
    history.set_limit(4);
    history.keep(row_of('b'));
    EXPECT_EQ(letters(history), "b");
}

// The compact store against the plain one it replaced: every cell, the character each cell
// stands for and the time, for lines of every shape, across the ring's wrap and its growth.
struct PlainLine {
    // The plain form of one line: its cells, the characters the host sent for some of them, each
    // with the cell it was drawn as, and a time that may be missing.
    Row row{};
    OriginalRow originals{};
    std::optional<TimePoint> completed;
};

// Text beyond the width of the row is cut off, and columns after a short text keep the default
// cell.
Row text_row(std::string_view text, std::uint8_t attribute = normal_video) {
    Row row{};
    for (std::size_t c = 0; c < text.size() && c < row.size(); ++c)
        row[c] = Cell{static_cast<std::uint8_t>(text[c]), attribute};
    return row;
}

// The shapes: blank lines (also of another attribute), text then blanks, a full line, blanks
// between words of other attributes, a run for every column, NULs and high codes, box and
// wide glyphs with the characters sent for them, and originals that no longer stand for
// their cells.
std::vector<PlainLine> shaped_lines() {
    std::vector<PlainLine> lines;
    lines.push_back({});
    PlainLine reverse_blank;
    reverse_blank.row.fill(Cell{' ', 0x70});
    lines.push_back(reverse_blank);
    lines.push_back({text_row("$ ls -l /usr/share/doc"), {}, TimePoint(Duration(1))});
    // Text up to the last column, which has an attribute of its own, so there are no blanks at the
    // end to leave out.
    PlainLine full{text_row(std::string(80, 'x'), 0x1F), {}, std::nullopt};
    full.row[79] = Cell{'!', 0x07};
    lines.push_back(full);
    PlainLine words{text_row("red   green      blue"), {}, std::nullopt};
    // The word "red" and the three blanks after it differ in attribute, and column 70 is a
    // coloured blank far beyond the text, which ends at column 21. A store that dropped blanks
    // without looking at their attributes would lose both.
    for (int c = 0; c < 3; ++c)
        words.row[c].attribute = 0x04;
    for (int c = 3; c < 6; ++c)
        words.row[c].attribute = 0x40;
    words.row[70].attribute = 0x70;
    // A time before the clock's zero, to prove that the sign is kept; the striped line below has
    // the largest count there is.
    words.completed = TimePoint(Duration(-5));
    lines.push_back(words);
    // The attribute is the column number, so no two neighbours share one and the line falls into
    // as many runs as it has columns.
    PlainLine striped;
    for (std::size_t c = 0; c < striped.row.size(); ++c)
        striped.row[c] =
            Cell{static_cast<std::uint8_t>('a' + c % 26), static_cast<std::uint8_t>(c)};
    striped.completed = TimePoint(Duration(std::numeric_limits<std::int64_t>::max()));
    lines.push_back(striped);
    // Code 0 must come back as 0 and not as a blank, also in column 5, where default cells stand
    // before and after it.
    PlainLine codes;
    codes.row[0] = Cell{0x00, 0x07};
    codes.row[1] = Cell{0xFF, 0x87};
    codes.row[5] = Cell{0x00, 0x07};
    lines.push_back(codes);
    // Columns 1 and 2 hold the same box code but only column 1 has an original, so the two must be
    // told apart. Columns 7, 9 and 10 show a question mark for characters the code page lacks, the
    // last of them too large for 16 bits.
    PlainLine box{text_row("\xDA\xC4\xC4\xBF \xB3 ? ?? end"), {}, std::nullopt};
    box.originals[0] = {U'\u250C', box.row[0]};
    box.originals[1] = {U'\u2500', box.row[1]};
    box.originals[7] = {U'\u2728', box.row[7]};
    box.originals[9] = {U'\u4E2D', box.row[9]};
    box.originals[10] = {U'\U0001F600', box.row[10]};
    box.completed = TimePoint(Duration(123456789));
    lines.push_back(box);
    // An original counts only while its cell is still the one it was drawn as. At column 6 the
    // attribute differs and at column 20 the code does, so both must be passed over. The one at
    // column 79 matches its blank cell and still holds, in the last column there is.
    PlainLine stale{text_row("stale ?"), {}, std::nullopt};
    stale.originals[6] = {
        U'\u00E9', Cell{'?', 0x70}
    };
    stale.originals[20] = {
        U'\u00E8', Cell{'x', 0x07}
    };
    stale.originals[79] = {U'\u00EA', stale.row[79]};
    lines.push_back(stale);
    return lines;
}

// Lines from a fixed sequence: words of random codes and attributes, some with originals.
PlainLine random_line(std::uint32_t& seed) {
    // Steps the caller's seed, so one line follows another and each run of the test gets the same
    // ones. The product wraps at 32 bits, as unsigned arithmetic does, and the lowest eight bits
    // are dropped because they vary least in such a sequence.
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    PlainLine line;
    // From 0 to 80, so both an empty line and a full one can come up.
    const std::uint32_t length = next(81);
    std::uint8_t attribute = normal_video;
    for (std::uint32_t c = 0; c < length; ++c) {
        // The attribute changes at about one column in eight, which gives runs of uneven length;
        // one cell in four is a blank.
        if (next(8) == 0) attribute = static_cast<std::uint8_t>(next(256));
        const std::uint8_t code = next(4) == 0 ? ' ' : static_cast<std::uint8_t>(next(256));
        line.row[c] = Cell{code, attribute};
        if (next(16) == 0) line.originals[c] = {0x2500 + next(0x100), line.row[c]};
    }
    if (next(3) != 0) line.completed = TimePoint(Duration(next(1u << 30)));
    return line;
}

// Compares one kept line with its plain copy. ASSERT_TRUE leaves this function only, so the
// calling test goes on after a line that is missing.
void expect_same(const History& history, std::uint64_t number, const PlainLine& plain,
                 bool with_originals) {
    ASSERT_TRUE(history.holds(number));
    EXPECT_EQ(history.line(number), plain.row) << "line " << number;
    EXPECT_EQ(history.completed_at(number), plain.completed) << "line " << number;
    for (int c = 0; c < screen_columns; ++c) {
        const auto at = static_cast<std::size_t>(c);
        // For a line kept without originals, the character can come only from the code page, even
        // if the plain copy has originals.
        const char32_t expected = with_originals
                                      ? cell_character(plain.row[at], plain.originals[at])
                                      : cp437_to_unicode(plain.row[at].code);
        EXPECT_EQ(history.character(number, c), expected) << "line " << number << " column " << c;
    }
}

// The limit and the number of lines together decide whether the ring fills up: 300 lines never
// fill a limit of 400, while 1000 lines go round one of 250 several times.
struct CompactCase {
    const char* what;
    std::size_t limit;
    std::size_t lines;
};

class CompactStore : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactStore, GivesBackWhatThePlainStoreHeld) {
    const auto& c = GetParam();
    History history;
    history.set_limit(c.limit);
    // These two lists keep what the history drops. Nothing is left out here, so a line's number in
    // the history is also its index in them.
    std::vector<PlainLine> plain;
    std::vector<bool> with_originals;
    const std::vector<PlainLine> shapes = shaped_lines();
    std::uint32_t seed = 7;
    for (std::size_t n = 0; n < c.lines; ++n) {
        // The shapes go in three times over before the random lines start. There are nine and
        // every fifth line is kept without originals, so the rounds fall differently and each
        // shape is kept with its originals at least twice.
        const PlainLine line =
            n < 3 * shapes.size() ? shapes[n % shapes.size()] : random_line(seed);
        const bool originals = n % 5 != 4; // now and then a line kept without them
        if (originals) {
            history.keep(line.row, line.originals, line.completed);
        } else {
            history.keep(line.row, line.completed);
        }
        plain.push_back(line);
        with_originals.push_back(originals);
        ASSERT_EQ(history.end(), n + 1);
        ASSERT_EQ(history.size(), std::min(n + 1, c.limit));
        // Reads back each line still held at every 37th step and at the end, which finds a new
        // line that has damaged an older one. At the other steps only the newest is compared, to
        // keep the test quick.
        if (n % 37 == 0 || n + 1 == c.lines) {
            for (auto k = history.oldest(); k < history.end(); ++k) {
                const auto i = static_cast<std::size_t>(k);
                expect_same(history, k, plain[i], with_originals[i]);
            }
        } else {
            expect_same(history, n, line, originals);
        }
    }
}

const CompactCase compact_cases[] = {
    {"one line",                1,   40  },
    {"a short ring that wraps", 7,   100 },
    {"a ring that grows",       400, 300 },
    {"growing, then wrapping",  250, 1000},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompactStore, ::testing::ValuesIn(compact_cases),
                         testing::CaseName{});

// A full history of text lines holds little more than the text.
TEST(History, TypicalLinesTakeFarLessThanTheirCells) {
    History history;
    history.set_limit(1000);
    // Three times the limit, so the memory is measured after the ring has wrapped and not while it
    // is still filling.
    for (int n = 0; n < 3000; ++n) {
        Row row =
            text_row("drwxr-xr-x  2 user user  4096 Jan  2 10:00 directory-" + std::to_string(n));
        // Ten coloured columns cover the permissions at the start, giving each line two runs of
        // attributes, as in a coloured listing.
        for (int c = 0; c < 10; ++c)
            row[static_cast<std::size_t>(c)].attribute = 0x0E;
        history.keep(row, TimePoint(Duration(n)));
    }
    // Eighty columns of a code and an attribute take at least 160 bytes, so the average has to
    // stay below half of that.
    EXPECT_LT(history.bytes_held() / history.size(), 80u);
}

// The terminal with a history of 100 lines and "top" written on row 0 (attribute 0x70),
// "bottom" on row 23, the cursor left at (23, 6).
struct TerminalHistory : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
        // The limit is set before any output, and the output only places text without scrolling,
        // so each test begins with an empty history.
        term.platform.history().set_limit(100);
        term.receive("\033[1;1H\033[7mtop\033[m\033[24;1Hbottom");
    }
    std::vector<std::string> kept() const {
        std::vector<std::string> out;
        const History& h = term.platform.history();
        for (auto n = h.oldest(); n < h.end(); ++n) {
            std::string text;
            for (const Cell& cell : h.line(n))
                text += static_cast<char>(cell.code);
            // For a blank line find_last_not_of gives npos, and adding 1 makes it 0, so the whole
            // text is erased and an empty string is left.
            text.erase(text.find_last_not_of(' ') + 1);
            out.push_back(text);
        }
        return out;
    }
};

// Bytes from the host and the lines they should add, oldest first. An empty list means that
// nothing may be added.
struct ScrollCase {
    const char* what;
    const char* bytes;
    std::vector<std::string> kept;
};

class WhichScrolls : public TerminalHistory, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(WhichScrolls, EnterTheHistory) {
    const auto& c = GetParam();
    term.receive(c.bytes);
    EXPECT_EQ(kept(), c.kept) << c.what;
}

// A line enters when the whole screen scrolls up by a line feed, an index or a wrap. Deleting,
// erasing, scrolling down and scrolling a smaller region add nothing. In the wrap case x fills the
// last column and y has to go to a new line, which pushes "top" out. Where two lines are expected,
// the second is the blank row that stood below "top".
const ScrollCase scroll_cases[] = {
    {"line feed at the bottom",                 "\n",                                 {"top"}    },
    {"vertical tab and form feed as line feed", "\013\014",                           {"top", ""}},
    {"IND at the bottom",                       "\033D",                              {"top"}    },
    {"NEL at the bottom",                       "\033E",                              {"top"}    },
    {"the wrap at the last column",             "\033[?7h\033[24;80Hxy",              {"top"}    },
    {"line feeds in VT52 mode",                 "\033[?2l\n\n",                       {"top", ""}},
    {"a line feed above the bottom",            "\033[12;1H\n",                       {}         },
    {"a region short of the bottom",            "\033[1;23r\033[23;1H\n\033[24;1H\n", {}         },
    {"a region short of the top",               "\033[2;24r\033[24;1H\n",             {}         },
    {"delete line on row 1",                    "\033[1;1H\033[M",                    {}         },
    {"delete three lines on row 1",             "\033[1;1H\033[3M",                   {}         },
    {"erase the display",                       "\033[2J",                            {}         },
    {"reverse index at the top",                "\033[1;1H\033M",                     {}         },
    {"line feed after the region is reset",     "\033[5;10r\033[r\033[24;1H\n",       {"top"}    },
};

INSTANTIATE_TEST_SUITE_P(Cases, WhichScrolls, ::testing::ValuesIn(scroll_cases),
                         testing::CaseName{});

// Twenty-six lines need 25 line feeds. The first 23 reach the bottom row and the last two scroll,
// so "1" and "2" leave the screen. "top" was erased beforehand and is not among them.
TEST_F(TerminalHistory, KeepsTheOldestLinesOfALongListing) {
    std::string listing = "\033[2J\033[H1";
    for (int n = 2; n <= 26; ++n)
        listing += "\r\n" + std::to_string(n);
    term.receive(listing);
    EXPECT_EQ(kept(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(term.trimmed_row(23), "26");
}

// The cell after "top" was never written in reverse, so its attribute must not be taken from the
// word beside it.
TEST_F(TerminalHistory, KeepsTheAttributesOfTheLine) {
    term.receive("\n");
    const History& h = term.platform.history();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.line(0)[0], (Cell{'t', 0x70}));
    EXPECT_EQ(h.line(0)[3], (Cell{' ', 0x07}));
}

// Row 24 counts from 0 and is the status row, below the terminal's 24 lines. The line feed goes
// straight to the video's teletype call and not through the terminal's own line feed.
TEST_F(TerminalHistory, TeletypeOutputScrollingTheStatusLineKeepsNothing) {
    term.t.video.set_cursor(0, 24, 0);
    term.t.video.teletype('\n');
    EXPECT_TRUE(kept().empty());
}

// monochrome puts the local screen on page 0, the terminal's own; otherwise it has page 1 to
// itself. dialer chooses between the two screens.
struct LocalScreenCase {
    const char* what;
    bool monochrome;
    bool dialer;
};

class LocalScreens : public TerminalHistory,
                     public ::testing::WithParamInterface<LocalScreenCase> {};

// SET UP and the Dialing Directory run over a screen that holds rows of text; leaving them
// (on a monochrome display they draw on the terminal's page and leave it cleared) adds
// nothing to the history, and the next line feed adds the line then on row 0.
TEST_P(LocalScreens, AddNothingToTheHistory) {
    const auto& c = GetParam();
    term.t.setup.setup_page = c.monochrome ? 0 : 1;
    term.t.dialer.dialing_page = c.monochrome ? 0 : 1;
    // Escape is queued before the screen starts, because the call returns only when the user
    // leaves. If the key did not end it, the exception is caught and reported as a failure with
    // the case's name.
    term.platform.keys.type("\033");
    try {
        if (c.dialer) {
            dialer::run_dialing_directory(term.t);
        } else {
            setup::run_setup(term.t);
        }
    } catch (const VirtualStarved&) {
        ADD_FAILURE() << "still running: " << c.what;
    }
    EXPECT_TRUE(kept().empty()) << c.what;
    // Shows that the history takes lines again afterwards. On page 1 the terminal's text was not
    // touched and "top" scrolls out; on page 0 the screen was left cleared, so the line added is
    // blank.
    term.receive("\033[24;1H\n");
    EXPECT_EQ(kept(), (std::vector<std::string>{c.monochrome ? "" : "top"})) << c.what;
}

const LocalScreenCase local_screen_cases[] = {
    {"SET UP on page 1",                     false, false},
    {"SET UP on page 0 of a monochrome",     true,  false},
    {"the dialer on page 1",                 false, true },
    {"the dialer on page 0 of a monochrome", true,  true },
};

INSTANTIATE_TEST_SUITE_P(Cases, LocalScreens, ::testing::ValuesIn(local_screen_cases),
                         testing::CaseName{});

} // namespace
} // namespace nelmo::platform
