// Unambiguous key reports: kitty's CSI u, xterm's and tmux's CSI 27 ~, the terminal's answers
// to the queries, and the Esc time-out where there are no reports.
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/scan_codes.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

using namespace std::chrono_literals;

// An ordinary key has its code and scan code 0. The cast goes through an unsigned byte because a
// plain char may be signed: '\202' is then -126, and must come out as 130.
Key byte(char c) {
    return Key{static_cast<std::uint8_t>(c), 0};
}
Key ext(std::uint8_t s) {
    return Key{0, s};
}

// Takes keys out until next_key gives nothing. None are left afterwards, so a test may feed the
// same decoder again and see the new keys alone, as EscapeTime does.
std::vector<Key> keys_of(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (const auto key = decoder.next_key())
        keys.push_back(*key);
    return keys;
}

// `before` arrives first (a reply to the queries, say), then `input` in one read.
std::vector<Key> decode(std::string_view before, std::string_view input) {
    KeyDecoder decoder;
    const TimePoint start{};
    // Keys are taken out once, after both reads, so anything `before` types would head the result:
    // a query reply must leave no key, while the Alt report expects its own alt_e first.
    decoder.feed(before, start);
    decoder.feed(input, start);
    // Moves time exactly to the limit, so that an ESC still undecided at the end becomes a key
    // instead of staying inside the decoder.
    decoder.expire(start + escape_timeout);
    return keys_of(decoder);
}

struct ReportCase {
    const char* what;
    std::string before;
    std::string input;
    std::vector<Key> keys;
    friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.what; }
};

class KeyReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(KeyReports, BecomeThePcKeysTheyName) {
    const auto& c = GetParam();
    EXPECT_EQ(decode(c.before, c.input), c.keys);
}

const std::string kitty = "\033[?1u";        // flags: disambiguate
const std::string other_keys = "\033[>4;2m"; // modifyOtherKeys level 2
const Key esc = byte('\033');
const Key bs = byte('\010');

// The modifier field is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4: 3 is Alt, 4 is Alt-Shift, 5
// is Ctrl, 6 is Ctrl-Shift. A Ctrl letter keeps its low five bits, so 97 and 65 both give 1. The
// CSI u form puts the character first, the CSI 27 form puts it last. Character 233 comes out as
// octal 202, its place in code page 437.
const ReportCase report_cases[] = {
    {"no reports: Esc r together is Alt-R", "",           "\033r",             {ext(scan::alt_r)}         },
    {"kitty: Esc then r",                   kitty,        "\033[27ur",         {esc, byte('r')}           },
    {"kitty: a raw ESC and r",              kitty,        "\033r",             {esc, byte('r')}           },
    {"kitty: Alt-r",                        kitty,        "\033[114;3u",       {ext(scan::alt_r)}         },
    {"kitty: Alt-Shift-e",                  kitty,        "\033[101;4u",       {ext(scan::alt_e)}         },
    {"kitty: Ctrl-a",                       kitty,        "\033[97;5u",        {byte('\001')}             },
    {"kitty: Ctrl-Space",                   kitty,        "\033[32;5u",        {ext(scan::ctrl_2)}        },
    {"kitty: Ctrl-] is the prefix",         kitty,        "\033[93;5ux",       {ext(scan::alt_x)}         },
    {"kitty: Shift-Tab",                    kitty,        "\033[9;2u",         {ext(scan::shift_tab)}     },
    {"kitty: Enter and Backspace",          kitty,        "\033[13u\033[127u", {byte('\r'), bs}           },
    {"kitty: sub-parameters skipped",       kitty,        "\033[114:82;3:1u",  {ext(scan::alt_r)}         },
    {"kitty: a character beyond ASCII",     kitty,        "\033[233;5u",       {byte('\202')}             },
    {"kitty: F3 keeps its form",            kitty,        "\033[13~",          {ext(scan::f3)}            },
    {"kitty: ESC O and no key",             kitty,        "\033O!",            {esc, byte('O'), byte('!')}},
    {"kitty without flag 1 keeps Alt",      "\033[?0u",   "\033r",             {ext(scan::alt_r)}         },
    {"modifyOtherKeys 2: Esc then r",       other_keys,   "\033r",             {esc, byte('r')}           },
    {"modifyOtherKeys: Alt-r",              other_keys,   "\033[27;3;114~",    {ext(scan::alt_r)}         },
    {"modifyOtherKeys: Ctrl-Shift-a",       other_keys,   "\033[27;6;65~",     {byte('\001')}             },
    {"modifyOtherKeys 1 keeps Alt",         "\033[>4;1m", "\033r",             {ext(scan::alt_r)}         },
    {"an Alt report: ESC is never Alt",
     "\033[27;3;101~",                                    "\033r",
     {ext(scan::alt_e), esc, byte('r')}                                                                   },
    {"tmux extended keys: Ctrl-Enter",      "",           "\033[13;5u",        {byte('\r')}               },
    {"device attributes are no key",        "",           "\033[?1;2cz",       {byte('z')}                },
};

INSTANTIATE_TEST_SUITE_P(Terminals, KeyReports, ::testing::ValuesIn(report_cases),
                         nelmo::testing::CaseName{});

TEST(EscapeTime, ALoneEscWaitsAsLongAsSet) {
    KeyDecoder decoder;
    decoder.set_escape_time(300ms);
    const TimePoint start{};
    decoder.feed("\033", start);
    // One millisecond short of the limit the ESC is still held: no key, and the deadline counts
    // from its arrival.
    decoder.expire(start + 299ms);
    EXPECT_FALSE(decoder.has_key());
    EXPECT_EQ(decoder.deadline(), start + 300ms);
    decoder.feed("r", start + 299ms);
    EXPECT_EQ(keys_of(decoder), std::vector<Key>{ext(scan::alt_r)}) << "within the time: Alt-R";
    decoder.feed("\033", start + 1s);
    // The limit itself counts as over: at exactly 300 ms the ESC becomes a key, so an r arriving
    // at that same moment stays a plain r.
    decoder.expire(start + 1s + 300ms);
    decoder.feed("r", start + 1s + 300ms);
    EXPECT_EQ(keys_of(decoder), (std::vector<Key>{byte('\033'), byte('r')}));
}

} // namespace
} // namespace nelmo::platform::posix
