/*
 * Checks how raw terminal bytes become PC keys, through tables of cases and a few hand-written
 * scenarios. Each case starts with a fresh KeyDecoder, sets any modes before feeding, feeds bytes
 * with an explicit time, and may call expire to settle an unfinished sequence. Keys then leave by
 * one of two ways: queued for next_key, or handed to a KeyDiversion while feed is still running.
 * The tables compare whole key lists, so a missing, extra or misplaced key fails. No clock is
 * read; time moves only through the arguments.
 */
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/scan_codes.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::platform::posix {
namespace {

// The cast keeps codes above 127, such as '\202', positive where char is signed.
Key byte(char c) {
    return Key{static_cast<std::uint8_t>(c), 0};
}
// An extended key has a zero character and is told apart by its scan code alone.
Key ext(std::uint8_t s) {
    return Key{0, s};
}

// Feeds the input in one piece, then reads until next_key comes back empty. With settle false, an
// unfinished sequence would stay inside the decoder and not show in the result.
std::vector<Key> decode(std::string_view input, bool settle = true) {
    KeyDecoder decoder;
    const TimePoint start{};
    decoder.feed(input, start);
    // Expires at exactly the deadline, so the boundary itself must count as timed out; otherwise a
    // lone ESC would yield no key.
    if (settle) decoder.expire(start + escape_timeout);
    std::vector<Key> keys;
    while (const auto key = decoder.next_key())
        keys.push_back(*key);
    return keys;
}

// The input is a std::string because it may hold a NUL byte, at which a plain C string would end;
// the Ctrl-Space case builds one by length.
struct DecodeCase {
    const char* what;
    std::string input;
    std::vector<Key> keys;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.what;
}

class DecodesTerminalInput : public ::testing::TestWithParam<DecodeCase> {};

// Comparing vectors checks count and order as well as the keys, which is how dropped input is
// tested: the bytes that vanish must leave nothing before or after their neighbours.
TEST_P(DecodesTerminalInput, IntoPcKeys) {
    const auto& c = GetParam();
    EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// Octal escapes stop after three digits, so "\0331" is ESC and then '1'. In a sequence such as
// "\033[19;5~" the number after the semicolon is one more than the modifier bits, Shift 1, Alt 2
// and Ctrl 4: 5 - 1 = 4 is Ctrl, 3 - 1 = 2 is Alt. UTF-8 input comes out as a CP437 byte:
// "\303\251" is U+00E9, which is '\202' there. The prefix byte "\035" changes just the key after
// it, so cases with two prefixed keys repeat it.
const DecodeCase decodes_terminal_input_cases[] = {
    {"plain text",                      "aZ1\r",       {byte('a'), byte('Z'), byte('1'), byte('\r')}},
    {"DEL and BS are the PC Backspace", "\177\010",    {byte('\010'), byte('\010')}                 },
    {"Ctrl-Space is Ctrl-2",            std::string(1, '\0'),                                         {ext(scan::ctrl_2)}},
    {"lone ESC after the time-out",                                 "\033",                  {byte('\033')}                        },
    {"ESC ESC is two Esc keys",                                 "\033\033",                      {byte('\033'), byte('\033')}},
    {"F1 as SS3",                                 "\033OP",                                    {ext(scan::f1)}                                        },
    {"F4 as SS3",                                 "\033OS",                                    {ext(scan::f4)}},
    {"F5",                                 "\033[15~",                                           {ext(scan::f5)}                                             },
    {"F10",                                 "\033[21~",                                          {ext(scan::f10)}},
    {"Shift-F1",                                 "\033[1;2P",                                     {ext(scan::shift_f1)}                                       },
    {"Ctrl-F1",                                 "\033[1;5P",                                      {ext(scan::ctrl_f1)}},
    {"Alt-F2",                                 "\033[1;3Q",                                       {ext(scan::alt_f2)}                                        },
    {"Ctrl-F8",                                 "\033[19;5~",                                      {ext(scan::ctrl_f8)}},
    {"Shift-F10",                                 "\033[21;2~",                                    {ext(scan::shift_f10)}                                      },
    {"Linux console F3",                                 "\033[[C",                             {ext(scan::f3)}},
    {"cursor keys",
     "\033[A\033[B\033[C\033[D",                                  {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}                                                                     },
    {"application cursor keys",                                 "\033OA\033OD",                      {ext(scan::up), ext(scan::left)}},
    {"Home and End, three ways",
     "\033[H\033[F\033[1~\033[4~\033OH",                     {ext(scan::home), ext(scan::end), ext(scan::home), ext(scan::end), ext(scan::home)}                                                             },
    {"editing keys",
     "\033[2~\033[3~\033[5~\033[6~",                                 {ext(scan::insert), ext(scan::del), ext(scan::page_up), ext(scan::page_down)}                                                                 },
    {"Ctrl-cursor keys",
     "\033[1;5D\033[1;5C\033[1;5H\033[1;5F\033[5;5~\033[6;5~",                             {ext(scan::ctrl_left), ext(scan::ctrl_right), ext(scan::ctrl_home), ext(scan::ctrl_end),
      ext(scan::ctrl_page_up), ext(scan::ctrl_page_down)}                                       },
    {"Ctrl-Up has no PC code of its own",                                 "\033[1;5A",            {ext(scan::up)}},
    {"Shift-Tab",                                 "\033[Z",                                    {ext(scan::shift_tab)}                                                                  },
    {"Alt-letters either case",
     "\033e\033R\033m",                      {ext(scan::alt_e), ext(scan::alt_r), ext(scan::alt_m)}                                                                              },
    {"Alt-digits, minus, equals",
     "\0331\0339\0330\033-\033=",                    {ext(scan::alt_1), ext(scan::alt_9), ext(scan::alt_0), ext(scan::alt_minus),
      ext(scan::alt_equals)}                                                                    },
    {"ESC O alone is Alt-O",                                 "\033O",                         {ext(scan::alt_o)}},
    {"ESC and a byte that is no Alt key",                                 "\033;",            {byte('\033'), byte(';')}                                                       },
    {"keypad in application mode",                                 "\033Op\033OM",                   {byte('0'), byte('\r')}},
    {"unknown sequences vanish whole",                                 "\033[200~x",               {byte('x')}                                                     },
    {"UTF-8 of CP437 characters",                                 "\303\251\342\226\210",                    {byte('\202'), byte('\333')}},
    {"UTF-8 with no CP437 form is dropped",                                 "\342\202\254a",          {byte('a')}                                                  },
    {"prefix F8 is Ctrl-F8",                                 "\035\033[19~",                         {ext(scan::ctrl_f8)}},
    {"prefix and a shifted digit is a Ctrl-F key",
     "\035*\035!",   {ext(scan::ctrl_f8), ext(scan::ctrl_f1)}                                                                                   },
    {"prefix and a letter is Alt",                                 "\035e\035B",                   {ext(scan::alt_e), ext(scan::alt_b)}},
    {"prefix and a digit is Alt-digit",                                 "\0351\035=",              {ext(scan::alt_1), ext(scan::alt_equals)}                                                                              },
    {"prefix and cursor keys are Ctrl-cursor keys",
     "\035\033[D\035\033[5~",  {ext(scan::ctrl_left), ext(scan::ctrl_page_up)}                                                                        },
    {"prefix Tab is Shift-Tab",                                 "\035\t",                      {ext(scan::shift_tab)}},
    {"prefix twice sends the prefix byte",                                 "\035\035",           {byte('\035')}                                                           },
    {"prefix and a key it does not map: nothing",                                 "\035\rx",    {byte('x')}}
};

// A TEST_P runs only once it is instantiated. The name Keys can serve several suites because the
// fixture name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Keys, DecodesTerminalInput,
                         ::testing::ValuesIn(decodes_terminal_input_cases));

// The same steps as decode, but the mode is switched on before feed, since bytes are decoded as
// they are fed and a later change would not reach them.
std::vector<Key> decode_for_xterm(std::string_view input) {
    KeyDecoder decoder;
    decoder.set_xterm_keys(true);
    const TimePoint start{};
    decoder.feed(input, start);
    decoder.expire(start + escape_timeout);
    std::vector<Key> keys;
    while (const auto key = decoder.next_key())
        keys.push_back(*key);
    return keys;
}

// Sets the modifiers as a third field, which byte and ext leave at its default. In xterm mode the
// scan code stays that of the bare key and the modifiers travel beside it.
Key held(std::uint8_t s, std::uint8_t modifiers) {
    return Key{0, s, modifiers};
}

// A fixture of its own lets the same bytes have another answer here: "\033[1;5D" is ctrl_left in
// the plain table, but left with key_ctrl in this one.
class DecodesForXterm : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodesForXterm, IntoKeysWithTheirModifiers) {
    const auto& c = GetParam();
    EXPECT_EQ(decode_for_xterm(c.input), c.keys) << c.what;
}

// The modifier number again is one more than the bits: in "\033[15;6~" 6 - 1 = 5, which is Shift 1
// plus Ctrl 4. Ctrl-F1 and Ctrl-F8 are exceptions that keep their PC codes, with no separate
// modifier. Alt becomes an ESC before the character, also when reported by number: "\033[98;3u" is
// character 98, 'b', with modifier bits 2, Alt. Prefixed keys are not affected by the mode and
// still give PC Alt and Ctrl codes.
const DecodeCase decodes_for_xterm_cases[] = {
    {"Shift-Home",                          "\033[1;2H",          {held(scan::home, key_shift)}                     },
    {"Ctrl-Left keeps its modifier",        "\033[1;5D",          {held(scan::left, key_ctrl)}                      },
    {"Ctrl-Up too",                         "\033[1;5A",          {held(scan::up, key_ctrl)}                        },
    {"Shift-Del",                           "\033[3;2~",          {held(scan::del, key_shift)}                      },
    {"Ctrl-PgUp",                           "\033[5;5~",          {held(scan::page_up, key_ctrl)}                   },
    {"F11 and Shift-F12",                   "\033[23~\033[24;2~", {ext(scan::f11), held(scan::f12, key_shift)}      },
    {"Shift-F1",                            "\033[1;2P",          {held(scan::f1, key_shift)}                       },
    {"Ctrl-F1 stays the local command",     "\033[1;5P",          {ext(scan::ctrl_f1)}                              },
    {"Ctrl-F8 too",                         "\033[19;5~",         {ext(scan::ctrl_f8)}                              },
    {"Ctrl-Shift-F5",                       "\033[15;6~",         {held(scan::f5, key_shift | key_ctrl)}            },
    {"Alt is Meta",                         "\033b\033f",         {byte('\033'), byte('b'), byte('\033'), byte('f')}},
    {"ESC O and a byte that is no key",     "\033Oa",             {byte('\033'), byte('O'), byte('a')}              },
    {"a reported Alt-b",                    "\033[98;3u",         {byte('\033'), byte('b')}                         },
    {"the prefix still gives the Alt keys", "\035b",              {ext(scan::alt_b)}                                },
    {"prefix F1 is Ctrl-F1",                "\035\033OP",         {ext(scan::ctrl_f1)}                              }
};

INSTANTIATE_TEST_SUITE_P(Keys, DecodesForXterm, ::testing::ValuesIn(decodes_for_xterm_cases));

// Splits Ctrl-F1 over two feeds. The first part gives no key but sets a deadline one time-out
// after it arrived; completing the sequence must clear that deadline again.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder decoder;
    const TimePoint start{};
    decoder.feed("\033[1", start);
    EXPECT_FALSE(decoder.next_key());
    // Must be an ASSERT, because the next check dereferences the deadline.
    ASSERT_TRUE(decoder.deadline());
    EXPECT_EQ(*decoder.deadline(), start + escape_timeout);
    // Expiring too early must leave the partial bytes alone. If they were given up here, the ";5P"
    // fed below would arrive as plain characters.
    decoder.expire(start + escape_timeout / 2);
    EXPECT_FALSE(decoder.next_key());
    decoder.feed(";5P", start + 1ms);
    EXPECT_EQ(decoder.next_key(), ext(scan::ctrl_f1));
    EXPECT_FALSE(decoder.deadline());
}

// An unfinished sequence is not lost at the time-out: its three bytes come out as three keys. A
// finished but unknown one, such as "\033[200~", gives nothing instead.
TEST(KeyDecoder, ACutOffSequenceBecomesEscAndItsBytes) {
    EXPECT_EQ(decode("\033[1"), (std::vector<Key>{byte('\033'), byte('['), byte('1')}));
}

// The space is used up by the command and never queued. The hold lasts between feeds until the
// same two bytes turn it off, and neither step needs a time-out.
TEST(KeyDecoder, PrefixSpaceTogglesTheHold) {
    KeyDecoder decoder;
    decoder.feed("\035 ", TimePoint{});
    EXPECT_TRUE(decoder.hold());
    EXPECT_FALSE(decoder.next_key());
    decoder.feed("\035 ", TimePoint{});
    EXPECT_FALSE(decoder.hold());
}

// The history view's keys and the mouse: with the history on and the mouse reported.
struct FrontendCase {
    const char* what;
    // Decides what a prefixed PgUp or Up means: with history on, "\035\033[5~" is
    // history_page_back, and with it off the same bytes are Ctrl-PgUp.
    bool history;
    // Matters for X10 reports, where three raw bytes follow "\033[M". SGR reports are decoded even
    // with this off.
    bool mouse;
    std::string input;
    std::vector<Key> keys;
};

class DecodesFrontendKeys : public ::testing::TestWithParam<FrontendCase> {};

// Collects keys through a diversion instead of next_key, because front-end keys that nobody takes
// are dropped before the queue and could not be seen there.
TEST_P(DecodesFrontendKeys, AsTheViewWantsThem) {
    const auto& c = GetParam();
    KeyDecoder decoder;
    decoder.set_history_keys(c.history);
    decoder.set_mouse_reports(c.mouse);
    std::vector<Key> keys;
    // A local class cannot use the local variables around it, so it gets a pointer to the vector.
    struct Everything final : KeyDiversion {
        std::vector<Key>* keys;
        bool take(Key key) override {
            keys->push_back(key);
            // Returning true claims the key and keeps it out of the queue, which the last check of
            // the test relies on.
            return true;
        }
    } everything;
    everything.keys = &keys;
    // Must come before feed, which offers each key as soon as it is decoded.
    decoder.divert_to(&everything);
    decoder.feed(c.input, TimePoint{});
    // Settles any unfinished tail, so that leftover bytes would show up as extra keys.
    decoder.expire(TimePoint{} + escape_timeout);
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_FALSE(decoder.next_key()) << "taken keys are not queued";
}

// These constants must stay above the table that copies them, as objects in one source file are
// initialized in the order of their definitions.
const Key page_back = ext(frontend_scan::history_page_back);
const Key line_back = ext(frontend_scan::history_line_back);
const Key back = ext(frontend_scan::wheel_back);
const Key fwd = ext(frontend_scan::wheel_forward);

// In SGR reports button 64 is wheel back and 65 wheel forward; 80 is 64 plus the Ctrl bit 16,
// which is ignored. X10 adds 32 to each value: '`' is 96, so button 64, and '!' is 33, so column
// or row 1. With the mouse off, "\033[M" is just an unknown sequence and the bytes after it are
// typed text. An ESC inside a report drops the report and starts a new sequence, hence Up and 'x'.
// After the prefix, case matters for h: 'h' is the help, 'H' is Alt-H.
const FrontendCase frontend_cases[] = {
    {"prefix PgUp: a page back",   true,  false, "\035\033[5~",                {page_back}                                                           },
    {"prefix Up: a line back",     true,  false, "\035\033[A",                 {line_back}                                                           },
    {"no history: Ctrl-PgUp, Up",  false, false, "\035\033[5~\035\033OA",      {ext(0x84), ext(0x48)}                                                },
    {"prefix PgDn: Ctrl-PgDn",     true,  false, "\035\033[6~",                {ext(0x76)}                                                           },
    {"prefix Ctrl-X: hex monitor", false, false, "\035\030",                   {ext(frontend_scan::hex_monitor)}                                     },
    {"SGR wheel",                  false, false, "\033[<64;9;5M\033[<65;1;1M", {back, fwd}                                                           },
    {"SGR wheel with Ctrl",        false, false, "\033[<80;3;3M",              {back}                                                                },
    {"SGR clicks vanish",          false, false, "\033[<0;3;3M\033[<0;3;3mx",  {byte('x')}                                                           },
    {"broken SGR report",          false, false, "\033[<64;1\033[Ax",          {ext(0x48), byte('x')}                                                },
    {"X10 wheel when reported",    false, true,  "\033[M`!!\033[Ma!!x",        {back, fwd, byte('x')}                                                },
    {"X10 bytes when not",         false, false, "\033[M`q",                   {byte('`'), byte('q')}                                                },
    {"prefix ? and h: the help",
     false,                               false,
     "\035?\035h\035H",                                                        {ext(frontend_scan::help), ext(frontend_scan::help), ext(scan::alt_h)}},
    {"prefix Ctrl-D, G, P: modem",
     false,                               false,
     "\035\004\035\007\035\020",                                               {ext(frontend_scan::toggle_dtr), ext(frontend_scan::toggle_rts),
      ext(frontend_scan::pulse_dtr)}                                                                                 },
};

// The last argument generates the test names, which GoogleTest requires to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Keys, DecodesFrontendKeys, ::testing::ValuesIn(frontend_cases),
                         nelmo::testing::CaseName{});

// The view is open from its key up to 'q': what comes before and after reaches the queue in
// order, what lies between goes to the view.
TEST(KeyDecoder, DivertsTheKeysOfAnOpenViewAndNothingElse) {
    KeyDecoder decoder;
    decoder.set_history_keys(true);
    struct View final : KeyDiversion {
        bool open = false;
        std::vector<Key> seen;
        // Asked once per key, so the answer can change in the middle of one feed. Here 'a' is
        // refused and queued, the prefixed PgUp opens the view, the keys up to 'q' are taken, and
        // 'b' is refused again.
        bool take(Key key) override {
            if (!open && key != ext(frontend_scan::history_page_back)) return false;
            seen.push_back(key);
            // Set after the key is recorded, so the closing 'q' still belongs to the view and does
            // not reach the queue.
            open = key != byte('q');
            return true;
        }
    } view;
    decoder.divert_to(&view);
    decoder.feed("a\035\033[5~/x\rqb", TimePoint{});
    // Checked before any next_key call: the view has its keys once feed returns, without waiting
    // for a reader.
    EXPECT_EQ(view.seen, (std::vector<Key>{ext(frontend_scan::history_page_back), byte('/'),
                                           byte('x'), byte('\r'), byte('q')}));
    EXPECT_EQ(decoder.next_key(), byte('a'));
    EXPECT_EQ(decoder.next_key(), byte('b'));
    EXPECT_FALSE(decoder.next_key());
}

// With no diversion set, neither the history key nor the wheel key may leak into the queue, where
// a reader would get a code meant for the front end.
TEST(KeyDecoder, DropsFrontendKeysNobodyTakes) {
    KeyDecoder decoder;
    decoder.set_history_keys(true);
    decoder.feed("\035\033[5~\033[<64;1;1M", TimePoint{});
    EXPECT_FALSE(decoder.next_key());
}

// The three letters are complete keys and already queued after feed, so this covers the queue and
// not a pending sequence.
TEST(KeyDecoder, FlushDropsWaitingKeys) {
    KeyDecoder decoder;
    decoder.feed("abc", TimePoint{});
    decoder.flush();
    EXPECT_FALSE(decoder.next_key());
}

} // namespace
} // namespace nelmo::platform::posix
