#include "platform/history.hpp"

#include "dialer/dialing_directory.hpp"
#include "dialer/dialing_screen.hpp"
#include "setup/setup_screen.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform {
namespace {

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

// The terminal with a history of 100 lines and "top" written on row 0 (attribute 0x70),
// "bottom" on row 23, the cursor left at (23, 6).
struct TerminalHistory : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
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
            text.erase(text.find_last_not_of(' ') + 1);
            out.push_back(text);
        }
        return out;
    }
};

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

TEST_F(TerminalHistory, KeepsTheOldestLinesOfALongListing) {
    std::string listing = "\033[2J\033[H1";
    for (int n = 2; n <= 26; ++n)
        listing += "\r\n" + std::to_string(n);
    term.receive(listing);
    EXPECT_EQ(kept(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(term.trimmed_row(23), "26");
}

TEST_F(TerminalHistory, KeepsTheAttributesOfTheLine) {
    term.receive("\n");
    const History& h = term.platform.history();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.line(0)[0], (Cell{'t', 0x70}));
    EXPECT_EQ(h.line(0)[3], (Cell{' ', 0x07}));
}

TEST_F(TerminalHistory, TeletypeOutputScrollingTheStatusLineKeepsNothing) {
    term.t.video.set_cursor(0, 24, 0);
    term.t.video.teletype('\n');
    EXPECT_TRUE(kept().empty());
}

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
