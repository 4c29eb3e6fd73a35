// The dialing screen run from a script of keys: its rows, every key, editing within the
// fields, dialing, hanging up, reading and storing, and what leaving leaves behind.
#include "dialer/dialing_screen.hpp"

#include "core/control_flow.hpp"
#include "dialer/dialing_directory.hpp"
#include "platform/scan_codes.hpp"
#include "serial/serial_port.hpp"
#include "terminal/startup.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace nelmo::dialer {
namespace {

using namespace std::chrono_literals;
using platform::CursorPosition;
using platform::Key;

using namespace platform::scan;
// The name the store writes under when the script gives none; tests use it as the key into the
// virtual disk's files.
constexpr const char* file_name = R"(C:\DIALER.DAT)";

// 20 + 4 + 46 = 70 bytes: the name field, then the phone field. The CR and LF that end an entry in
// the directory are not part of it.
const std::string built_in_entry = std::string(20, '-') + "ATDT" + std::string(46, ' ');

// Keys for one run of the screen, in order. The calls chain because they return the object itself,
// so the result of a chain started on a temporary has to be copied before the statement ends.
struct Script {
    std::vector<Key> keys;
    // A typed character carries its code and scan 0; press() does the reverse, with character 0
    // and the scan code.
    Script& text(std::string_view characters) {
        for (const char c : characters)
            keys.push_back(Key{static_cast<std::uint8_t>(c), 0});
        return *this;
    }
    // Zero times adds nothing, which lets a table of cases ask for row 0 or column 0 without a
    // special case.
    Script& press(std::uint8_t scan, int times = 1) {
        for (int i = 0; i < times; ++i)
            keys.push_back(Key{0, scan});
        return *this;
    }
    // From column 0 of a row to `column`.
    Script& to_column(int column) { return press(right, column); }
};

struct NamedKey {
    std::string_view name;
    std::uint8_t scan;
};

// The names that may stand between angle brackets in a script. A name used there but not listed
// here fails the test in keys().
constexpr NamedKey named_keys[] = {
    {"F1",       f1       },
    {"F2",       f2       },
    {"F3",       f3       },
    {"F4",       f4       },
    {"F5",       f5       },
    {"Up",       up       },
    {"Down",     down     },
    {"Left",     left     },
    {"Right",    right    },
    {"Home",     home     },
    {"End",      end      },
    {"ShiftTab", shift_tab},
    {"Ins",      insert   },
    {"Del",      del      },
    {"PgUp",     page_up  },
    {"AltA",     alt_a    },
    {"CtrlF9",   ctrl_f9  },
};

// Characters as typed, "<Name>" for an extended key and "<Name*N>" for N presses of it.
Script keys(std::string_view script) {
    // Takes the script apart from the front. In "<Down*3><Up>" the first '>' is at 7, so the name
    // is "Down*3", split into "Down" and 3 presses; 8 characters are then dropped and "<Up>" is
    // next.
    Script out;
    while (!script.empty()) {
        const auto close = script.find('>');
        // A '<' with no '>' after it is typed as an ordinary character, as is a '>' that closes
        // nothing.
        if (script.front() != '<' || close == std::string_view::npos) {
            out.text(script.substr(0, 1));
            script.remove_prefix(1);
            continue;
        }
        auto name = script.substr(1, close - 1);
        int times = 1;
        if (const auto star = name.find('*'); star != std::string_view::npos) {
            times = std::stoi(std::string(name.substr(star + 1)));
            name = name.substr(0, star);
        }
        const auto* key = std::find_if(std::begin(named_keys), std::end(named_keys),
                                       [&](const NamedKey& k) { return k.name == name; });
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the test below keeps the end pointer from being read.
        EXPECT_NE(key, std::end(named_keys)) << name;
        if (key != std::end(named_keys)) out.press(key->scan, times);
        script.remove_prefix(close + 1);
    }
    return out;
}

// The 70 edited bytes of an entry, padded with blanks.
std::string entry(std::string_view name, std::string_view phone) {
    // The resizes cut as well as pad: a name over 20 characters loses its end, so the phone number
    // starts at column 20 whatever the name.
    std::string e(name);
    e.resize(20, ' ');
    e += phone;
    e.resize(70, ' ');
    return e;
}

// Starts each test with the built-in directory and a dialing page apart from the terminal's page
// 0. Tests feed keys through run(), then compare the directory in memory (image_entry) with what
// page 1 shows (screen_entry), since an edit has to reach both.
struct DialingScreen : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
        term.t.dialer.directory = built_in_directory();
        // Page 1 stands for a colour display; the monochrome tests set this to 0 before they run
        // the screen.
        term.t.dialer.dialing_page = 1;
    }
    // Runs the screen with the keys; false when it was still up once they ran out.
    bool run(const Script& script) {
        // All the keys are queued before the screen starts. When they run out, the exception ends
        // the run with the screen as the last key left it, ready to be inspected. Other
        // exceptions, such as the end of the program, pass through to the test.
        for (const auto& key : script.keys)
            term.platform.keys.keys.push_back(key);
        try {
            run_dialing_directory(term.t);
            return true;
        } catch (const platform::VirtualStarved&) {
            return false;
        }
    }
    // Reads 70 bytes without a check, so the string must be at least that long; entry() and
    // built_in_entry both are. The line end after column 69 is left alone.
    void set_entry(int n, const std::string& bytes) {
        for (int k = 0; k < 70; ++k)
            entry_byte(term.t.dialer.directory, n, k) = static_cast<std::uint8_t>(bytes[k]);
    }
    std::string image_entry(int n) const {
        std::string e;
        for (int k = 0; k < 70; ++k)
            e += static_cast<char>(entry_byte(term.t.dialer.directory, n, k));
        return e;
    }
    // Entry 0 is on row 12 and entry 9 on row 21. The row is 80 columns wide and the entry takes
    // the first 70.
    std::string screen_entry(int n) const { return term.row(first_entry_row + n, 1).substr(0, 70); }
    std::string row(int r) const { return term.trimmed_row(r, 1); }
    CursorPosition dialing_cursor() const { return term.cursor(1); }
};

TEST_F(DialingScreen, DrawsEveryFixedRowInTheTextAttribute) {
    // With no keys the screen is drawn and the run stops at the first wait for one, hence false.
    EXPECT_FALSE(run(Script{}));
    const std::vector<std::string> rows = {
        "NELMO Dialing Directory",
        "To exit press ESC",
        "Menu:",
        " F1    Dial the Number at the Cursor Line",
        " F3    Read the Dialing Directory from Diskette",
        " F4    Store Dialing Directory onto Diskette",
        " F5    Hang up the Phone",
        "Dialing Directory        v4.x       Use cursor keys.",
        "",
        "   Name             Phone Number(include all access codes and Modem commands)",
        "                    !",
        "",
    };
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(row(static_cast<int>(r)), rows[r]) << "row " << r;
    // Compared untrimmed, so that the 10 columns to the right of the 70 are checked to be blank
    // too.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(term.row(first_entry_row + n, 1), built_in_entry + std::string(10, ' '));
    for (const int r : {22, 23, 24})
        EXPECT_EQ(row(r), "") << "row " << r;
    // Covers blank cells as well, which the comparisons of text above cannot tell apart by
    // attribute.
    for (int r = 0; r < platform::screen_rows; ++r) {
        for (int c = 0; c < platform::screen_columns; ++c)
            ASSERT_EQ(term.cell(r, c, 1).attribute, 0x07) << r << "," << c;
    }
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 0}));
}

TEST_F(DialingScreen, ShowsEntryBytesOfAnyValueAsTheirCodes) {
    std::string low, high;
    // Between them the two strings hold the codes 0 to 69 and 0xBA to 0xFF (0xBA + 69 = 255),
    // which takes in the control codes a terminal would act on.
    for (int k = 0; k < 70; ++k) {
        low += static_cast<char>(k);         // NUL, BEL, BS, LF, CR, ESC, '$' ...
        high += static_cast<char>(0xBA + k); // ... up to 0xFF
    }
    set_entry(0, low);
    set_entry(9, high);
    EXPECT_FALSE(run(Script{}));
    EXPECT_EQ(screen_entry(0), low);
    EXPECT_EQ(screen_entry(9), high);
    for (int n = 1; n < 9; ++n)
        EXPECT_EQ(screen_entry(n), built_in_entry) << n;
    // The rows just above the first entry and just below the last would show text that a control
    // code had moved out of place.
    EXPECT_EQ(row(11), "");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(term.platform.beeps, 0) << "a BEL in an entry is a glyph, not a beep";
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 0}));
}

// One script in the notation of keys(), with the cursor and the number of beeps it must end with.
// The script starts at row 12, column 0.
struct MoveCase {
    const char* what;
    const char* keys;
    CursorPosition cursor;
    int beeps;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.what;
}

// The cursor runs over rows 12 to 21 and columns 0 to 69, and a move past an edge beeps and stays.
// With "<Right*70>" the first 69 presses reach column 69 and the last one beeps.
const MoveCase move_cases[] = {
    {"Up on the first row beeps",        "<Up>",                    {12, 0},  1},
    {"Up moves a row up",                "<Down*3><Up>",            {14, 0},  0},
    {"Down moves a row down",            "<Down>",                  {13, 0},  0},
    {"LF moves a row down",              "\n",                      {13, 0},  0},
    {"Down on the last row beeps",       "<End><Down>",             {21, 0},  1},
    {"LF on the last row beeps",         "<End>\n",                 {21, 0},  1},
    {"Left at column 0 beeps",           "<Left>",                  {12, 0},  1},
    {"Left and Right move a column",     "<Right*3><Left>",         {12, 2},  0},
    {"Right at column 69 beeps",         "<Right*70>",              {12, 69}, 1},
    {"Home goes to the first entry",     "<Down*4><Right*5><Home>", {12, 0},  0},
    {"End goes to the last entry",       "<Right*5><End>",          {21, 0},  0},
    {"Return goes to the next row",      "<Right*7>\r",             {13, 0},  0},
    {"Return on the last row beeps",     "<End><Right*9>\r",        {21, 0},  1},
    {"Tab goes to column 24",            "<Down>\t",                {13, 24}, 0},
    {"Tab from further right goes back", "<Right*50>\t",            {12, 24}, 0},
    {"Shift-Tab goes to column 24",      "<Right*3><ShiftTab>",     {12, 24}, 0},
    {"other extended keys beep",         "<F2><PgUp><AltA>",        {12, 0},  3},
};

class DialingMoves : public DialingScreen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(DialingMoves, PutTheCursorAndChangeNoEntry) {
    const auto& c = GetParam();
    // False is expected, since none of these keys may leave the screen.
    EXPECT_FALSE(run(keys(c.keys)));
    EXPECT_EQ(dialing_cursor(), c.cursor);
    EXPECT_EQ(term.platform.beeps, c.beeps);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(image_entry(n), built_in_entry) << n;
    // Moving about must put nothing on the line either.
    EXPECT_EQ(term.sent(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, DialingMoves, ::testing::ValuesIn(move_cases), testing::CaseName{});

TEST_F(DialingScreen, TypedCharactersGoIntoTheImageAndOnTheScreen) {
    // Seven characters, so the cursor ends at column 7 and the entry is unchanged from there on.
    // The code 8 and the code 127 are stored like letters: they neither erase nor move back.
    EXPECT_FALSE(run(Script{}.press(down).text("Bob\001$\010\177")));
    const std::string expected = "Bob\001$\010\177" + built_in_entry.substr(7);
    EXPECT_EQ(image_entry(1), expected);
    EXPECT_EQ(screen_entry(1), expected);
    EXPECT_EQ(image_entry(0), built_in_entry);
    EXPECT_EQ(dialing_cursor(), (CursorPosition{13, 7}));
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST_F(DialingScreen, TypingAtColumn69StoresTheCharacterStaysAndBeeps) {
    // x goes into column 68 and moves the cursor to 69. y is stored there, beeps and leaves the
    // cursor, so z replaces it with a second beep: "xz" remains.
    EXPECT_FALSE(run(Script{}.to_column(68).text("xyz")));
    EXPECT_EQ(image_entry(0).substr(68), "xz");
    EXPECT_EQ(screen_entry(0).substr(68), "xz");
    // Byte 70 is the CR that follows the edited bytes; typing on at the last column must not run
    // over it.
    EXPECT_EQ(entry_byte(term.t.dialer.directory, 0, 70), 0x0D) << "the line end is never edited";
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 69}));
    EXPECT_EQ(term.platform.beeps, 2);
}

TEST_F(DialingScreen, CtrlCEndsTheProgram) {
    // run() catches the starved keyboard and nothing else, so the end of the program comes out of
    // it to be seen here.
    EXPECT_THROW(run(Script{}.text("ab\003")), core::ProgramEnd);
}

// One press of Ins or Del at a column of edit_before, with the change it must make given as up to
// two stretches of bytes.
struct EditCase {
    const char* what;
    int column;
    std::uint8_t key;
    // The entry afterwards: the one before with `text` from `at`, and `more` from `more_at`.
    int at;
    const char* text;
    // Cases with a single stretch give 0 and an empty text here, which replaces nothing.
    int more_at;
    const char* more;
};
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

std::string with(std::string text, std::size_t at, std::string_view bytes) {
    // Replaces as many bytes as it puts in, so the entry stays 70 bytes long and the columns
    // behind the change keep their place.
    text.replace(at, bytes.size(), bytes);
    return text;
}
// A name, a number, and "YZ" in columns 68-69.
const std::string edit_before = with(entry("Alice---------------", "ATDT555-1234"), 68, "YZ");

// The name, columns 0 to 19, and the number, columns 20 to 69, shift separately. Ins at 24 moves
// "555-1234" one to the right, and at the far end Y goes from 68 to 69 and Z drops out, which
// leaves " Y" from 68. Del at 20 pulls YZ to 67 and 68 and puts a blank in 69.
const EditCase edit_cases[] = {
    {"Del at 0 shifts the name left", 0,  del,    0,  "lice--------------- ", 0,  ""   },
    {"Ins at 0 drops column 19",      0,  insert, 0,  " Alice--------------", 0,  ""   },
    {"Ins at 19 writes only a blank", 19, insert, 19, " ",                    0,  ""   },
    {"Del at 19 writes only a blank", 19, del,    19, " ",                    0,  ""   },
    {"Del inside the name",           2,  del,    2,  "ce--------------- ",   0,  ""   },
    {"Ins at 24 drops column 69",     24, insert, 24, " 555-1234",            68, " Y" },
    {"Del at 20 shifts the number",   20, del,    20, "TDT555-1234 ",         67, "YZ "},
    {"Ins at 69 writes only a blank", 69, insert, 69, " ",                    0,  ""   },
    {"Del at 69 writes only a blank", 69, del,    69, " ",                    0,  ""   },
};

class DialingEdits : public DialingScreen, public ::testing::WithParamInterface<EditCase> {};

// Expected bytes are made from the entry before the edit, so a change outside the named stretches,
// such as one that crosses into the other field, fails as well.
TEST_P(DialingEdits, WorkWithinTheFieldAndKeepTheCursor) {
    const auto& c = GetParam();
    set_entry(0, edit_before);
    EXPECT_FALSE(run(Script{}.to_column(c.column).press(c.key)));
    const std::string after = with(with(edit_before, c.at, c.text), c.more_at, c.more);
    EXPECT_EQ(image_entry(0), after);
    EXPECT_EQ(screen_entry(0), after);
    // The redrawn part must have the same attribute as the untouched part of the row.
    for (int column = 0; column < 70; ++column)
        ASSERT_EQ(term.cell(12, column, 1).attribute, 0x07) << column;
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, c.column}));
    EXPECT_EQ(term.platform.beeps, 0);
    // The next entry guards against a shift that runs past the end of its own.
    EXPECT_EQ(image_entry(1), built_in_entry);
}

INSTANTIATE_TEST_SUITE_P(InsDel, DialingEdits, ::testing::ValuesIn(edit_cases),
                         testing::CaseName{});

// An entry to place on a row, and the exact bytes that F1 there must send.
struct DialCase {
    const char* what;
    int row;
    std::string name;
    std::string phone;
    std::string sent;
};

void PrintTo(const DialCase& c, std::ostream* os) {
    *os << c.what;
}

// Blanks and dashes are dropped from the number, other bytes go out as they are, and a CR follows:
// "AT DT 555-12-34  9" is sent as "ATDT55512349" and CR. With nothing left the CR still goes out.
const DialCase dial_cases[] = {
    {"built-in entry",         0, "--------------------", "ATDT",               "ATDT\r"        },
    {"blanks and dashes",      3, "Office",               "AT DT 555-12-34  9", "ATDT55512349\r"},
    {"only blanks and dashes", 9, "x",                    "- -- ---",           "\r"            },
    {"name never sent",        2, "9-1-1 Home",           "ATDP,,123",          "ATDP,,123\r"   },
    {"control and 8-bit",      1, "",                     "AT\001\377D",        "AT\001\377D\r" },
};

class DialingDial : public DialingScreen, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialingDial, SendsThePhoneNumberOfTheCursorRowAndCrThenLeaves) {
    const auto& c = GetParam();
    set_entry(c.row, entry(c.name, c.phone));
    // Column 30 lies inside the phone field, which shows that the number is sent from its start
    // and not from the cursor. True means that F1 itself left the screen.
    EXPECT_TRUE(run(Script{}.press(down, c.row).to_column(30).press(f1)));
    EXPECT_EQ(term.sent(), c.sent);
    EXPECT_EQ(term.t.video.visible_page(), 0);
}

INSTANTIATE_TEST_SUITE_P(F1, DialingDial, ::testing::ValuesIn(dial_cases), testing::CaseName{});

// Unlike the tests that call run(), this one goes in and out through the terminal's own loop.
TEST_F(DialingScreen, NameAndDigitsTypedThenF1DialsAndTheReplyReachesTheTerminal) {
    term.receive("login: ");
    // Must be queued ahead of the script: it takes the terminal to the dialing screen, which then
    // reads the remaining keys.
    term.platform.keys.press(ctrl_f9);
    Script script;
    // "Work" replaces the first four of the 20 dashes. Tab goes to column 24, just behind the
    // "ATDT" in columns 20 to 23, so the digits complete the command.
    script.text("Work").text("\t").text("5551234").press(f1);
    for (const auto& key : script.keys)
        term.platform.keys.keys.push_back(key);
    term.run();
    EXPECT_EQ(term.sent(), "ATDT5551234\r");
    EXPECT_EQ(image_entry(0), entry("Work----------------", "ATDT5551234"));
    EXPECT_EQ(term.t.video.visible_page(), 0);

    term.receive("CONNECT");
    EXPECT_EQ(term.trimmed_row(0), "login: CONNECT") << "back in the terminal, cursor where it was";
}

TEST_F(DialingScreen, HangUpSendsEscapeThenAth0AndSaysSo) {
    // The reply is due one second after the start, well inside the wait between the escape and the
    // command.
    term.platform.com1.schedule(term.platform.time.now() + 1s, 'O');
    const auto start = term.platform.time.now();
    EXPECT_FALSE(run(Script{}.to_column(5).press(f5)));
    EXPECT_EQ(term.sent(), "+++ATH0\r");
    // Measured on the virtual clock, so the wait costs the test no real time.
    EXPECT_GE(term.platform.time.now() - start, core::hang_up_wait);
    EXPECT_EQ(row(24), "Phone line ON Hook (hang up).");
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 5})) << "the screen stays up, cursor back";
    EXPECT_EQ(term.t.ring.ring_count, 1) << "a reply during the wait waits in the ring";
    EXPECT_EQ(term.trimmed_row(0), "") << "and is not shown while the screen is up";
}

TEST_F(DialingScreen, A_ShorterMessageReplacesALongerOneWhole) {
    // The message for F4 has 42 characters and the one for F5 has 29, so without clearing the row
    // the end of the first would still show.
    EXPECT_FALSE(run(Script{}.press(f4).press(f5)));
    EXPECT_EQ(row(24), "Phone line ON Hook (hang up).");
}

// A platform that notes when each byte went out on COM1, for the hang-up's timing.
class TimedLinePlatform final : public platform::Platform {
  public:
    // The time is counted from the clock's epoch; the test compares such times with each other and
    // not with a fixed value.
    struct Sent {
        platform::Duration at;
        std::uint8_t byte;
    };
    class Line final : public platform::SerialLine {
      public:
        // Keeps references, so the platform and the log must outlive the line.
        Line(platform::VirtualPlatform& inner, std::vector<Sent>& log) : inner_(inner), log_(log) {}
        void initialise(std::uint8_t p) override { inner_.com1.initialise(p); }
        std::optional<platform::SerialEvent> next_event(bool may) override {
            return inner_.com1.next_event(may);
        }
        bool transmitter_empty() override { return inner_.com1.transmitter_empty(); }
        void transmit(std::uint8_t byte) override {
            // Noted before the byte is passed on, so the time is that of the call.
            log_.push_back(Sent{inner_.time.now().time_since_epoch(), byte});
            inner_.com1.transmit(byte);
        }
        std::uint8_t modem_status() override { return inner_.com1.modem_status(); }
        void set_break(bool on) override { inner_.com1.set_break(on); }
        void shut_down() override { inner_.com1.shut_down(); }
        bool holds_back_itself() const override { return inner_.com1.holds_back_itself(); }

      private:
        platform::VirtualPlatform& inner_;
        std::vector<Sent>& log_;
    };

    platform::SerialLine& serial_line(int port) override {
        // Port 0 is the logged line, and other numbers get the second line unlogged. The cast
        // gives both branches the common base type, which the conditional needs as the two classes
        // differ.
        return port == 0 ? static_cast<platform::SerialLine&>(line) : inner.com2;
    }
    platform::Keyboard& keyboard() override { return inner.keys; }
    platform::Clock& clock() override { return inner.time; }
    platform::Printer& printer() override { return inner.printer_port; }
    platform::Machine& machine() override { return inner.pc; }
    platform::Files& files() override { return inner.disk; }
    void beep() override { inner.beep(); }
    void wait_until(platform::TimePoint deadline) override { inner.wait_until(deadline); }
    void wait_idle(platform::TimePoint next_change) override { inner.wait_idle(next_change); }
    bool termination_requested() override { return false; }
    void exit_message(std::string_view text) override { inner.exit_message(text); }

    // The order matters: members are set up as declared and destroyed in reverse, so the platform
    // and the log exist for the whole life of the line that refers to them.
    platform::VirtualPlatform inner;
    std::vector<Sent> sent;
    Line line{inner, sent};
};

TEST(HangUpTiming, WaitsThreeAndAHalfSecondsBetweenTheEscapeAndTheCommand) {
    TimedLinePlatform machine;
    core::Terminal t{machine};
    // No TestTerminal is used here, so the test powers the terminal on and fills in the directory
    // itself.
    terminal::power_on(t);
    t.dialer.directory = built_in_directory();
    machine.inner.keys.press(f5);
    // ESC leaves the screen once the hang-up is done. Without it the keyboard would run out, and
    // the exception that run() catches for the other tests would end this one.
    machine.inner.keys.type("\033");
    run_dialing_directory(t);

    // Three bytes of escape, four of "ATH0" and the CR. It has to be an ASSERT, because the
    // indexes up to 7 used below need all eight.
    ASSERT_EQ(machine.sent.size(), 8u);
    const std::string bytes = [&] {
        std::string b;
        for (const auto& s : machine.sent)
            b += static_cast<char>(s.byte);
        return b;
    }();
    EXPECT_EQ(bytes, "+++ATH0\r");
    EXPECT_EQ(machine.sent[2].at, machine.sent[0].at) << "the escape goes out at once";
    // An exact match rather than a minimum: index 2 is the last '+', index 3 the 'A' of the
    // command.
    EXPECT_EQ(machine.sent[3].at - machine.sent[2].at, core::hang_up_wait);
    EXPECT_EQ(machine.sent[7].at, machine.sent[3].at) << "and so does the command";
}

TEST_F(DialingScreen, F3ReplacesTheEditsWithTheFileAndRedraws) {
    std::string file;
    // Each line is 70 + 2 = 72 bytes. Entries differ in name and number, so one loaded into the
    // wrong place would be noticed.
    for (int n = 0; n < 10; ++n)
        file += entry("Entry " + std::to_string(n), "ATDT" + std::to_string(100 + n)) + "\r\n";
    term.platform.disk.files[file_name] = std::vector<std::uint8_t>(file.begin(), file.end());
    // The edit on row 13 is there to be overwritten by the file, while the cursor must stay behind
    // it at column 3.
    EXPECT_FALSE(run(Script{}.press(down).text("Zed").press(f3)));
    for (int n = 0; n < 10; ++n) {
        const auto expected = entry("Entry " + std::to_string(n), "ATDT" + std::to_string(100 + n));
        EXPECT_EQ(image_entry(n), expected);
        EXPECT_EQ(screen_entry(n), expected);
    }
    EXPECT_EQ(row(0), "NELMO Dialing Directory");
    EXPECT_EQ(dialing_cursor(), (CursorPosition{13, 3}));
    EXPECT_EQ(term.t.video.visible_page(), 1);
}

TEST_F(DialingScreen, F3CancelledAtThePromptKeepsTheEdits) {
    // The virtual disk holds no such file, so F3 comes to a prompt, and the F1 that follows is
    // read by the prompt instead of the screen.
    EXPECT_FALSE(run(Script{}.text("Zed").press(f3).press(f1)));
    EXPECT_EQ(image_entry(0), "Zed" + built_in_entry.substr(3));
    EXPECT_EQ(screen_entry(0), "Zed" + built_in_entry.substr(3));
    EXPECT_EQ(row(22), "") << "the redrawn screen has no prompt left";
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 3}));
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(term.sent(), "") << "F1 at the prompt does not dial";
}

TEST_F(DialingScreen, F4StoresTheEditsAndConfirms) {
    EXPECT_FALSE(run(Script{}.text("Zed").press(f4)));
    const auto& stored = term.platform.disk.files.at(file_name);
    // Stops the test if the size is wrong, before the first 72 bytes are taken.
    ASSERT_EQ(stored.size(), directory_size);
    // One whole entry with its CR and LF: the edit must be in the stored file as well as on the
    // screen.
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 72),
              "Zed" + built_in_entry.substr(3) + "\r\n");
    EXPECT_EQ(row(24), "New Dialing Directory written to diskette.");
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 3}));
    EXPECT_EQ(term.platform.beeps, 0);
}

TEST_F(DialingScreen, F4ThatCannotWriteSaysSoInsteadOfConfirming) {
    term.platform.disk.fail_open = true;
    term.platform.disk.fail_create = true;
    EXPECT_FALSE(run(Script{}.text("Zed").press(f4)));
    // The failed store must leave no empty or partial file under the name.
    EXPECT_FALSE(term.platform.disk.files.contains(file_name));
    EXPECT_EQ(row(24), "Dialing Directory Not Stored: Disk Directory Full");
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(dialing_cursor(), (CursorPosition{12, 3}));
}

TEST_F(DialingScreen, LeavingOnAColourDisplayLeavesTheTerminalAsItWas) {
    // The host counts rows and columns from 1, so 10;20 is the cursor {9, 19} expected after
    // leaving.
    term.receive("\033[2;5Hhello\033[10;20H");
    const auto before = term.t.video.cells(0);
    // ESC and Ctrl-F9 must leave in the same way. Each is held as a script of one key, whose front
    // key is added to the edits below. The second round starts from the directory as the first one
    // edited it.
    for (const auto& leave : {Script{}.text("\033"), Script{}.press(ctrl_f9)}) {
        Script script = Script{}.text("abc").press(down);
        script.keys.push_back(leave.keys.front());
        EXPECT_TRUE(run(script));
        EXPECT_EQ(term.t.video.visible_page(), 0);
        EXPECT_EQ(term.cursor(), (CursorPosition{9, 19}));
        EXPECT_TRUE(term.t.video.cells(0) == before) << "page 0, status line included";
    }
}

TEST_F(DialingScreen, LeavingOnAMonochromeDisplayLeavesABlankScreenHomed) {
    // The dialing screen was drawn over the terminal's own page, so "hello" is gone and a blank
    // page is what remains.
    term.t.dialer.dialing_page = 0;
    term.receive("\033[2;5Hhello");
    EXPECT_TRUE(run(Script{}.text("abc\033")));
    EXPECT_EQ(term.t.video.visible_page(), 0);
    EXPECT_EQ(term.cursor(), (CursorPosition{0, 0}));
    for (int r = 0; r < platform::screen_rows; ++r) {
        for (int c = 0; c < platform::screen_columns; ++c)
            ASSERT_EQ(term.cell(r, c), (platform::Cell{0x20, 0x07})) << r << "," << c;
    }
    // Leaving clears the page but not the directory in memory, where the edit stays.
    EXPECT_EQ(image_entry(0), "abc" + built_in_entry.substr(3));
}

TEST_F(DialingScreen, OnAMonochromeDisplayDrawsOnPageZero) {
    term.t.dialer.dialing_page = 0;
    EXPECT_FALSE(run(Script{}.press(down)));
    // The entries and the cursor take the same rows as on page 1; the page number is all that
    // differs.
    EXPECT_EQ(term.t.video.visible_page(), 0);
    EXPECT_EQ(term.trimmed_row(0), "NELMO Dialing Directory");
    EXPECT_EQ(term.cursor(), (CursorPosition{13, 0}));
}

} // namespace
} // namespace nelmo::dialer
