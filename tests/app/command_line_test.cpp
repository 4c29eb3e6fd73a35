/*
 * Checks how the program's command line is read: which lines are accepted and what options they
 * give, and which are refused and with what words. A test writes the arguments as one string,
 * which is cut into words and passed to the parser with /bin/zsh as the shell. Tables of cases
 * cover the accepted forms, the refusals and the playback speeds, and single tests cover option
 * letters, second spellings, playback and drives. The usage text is checked apart from the parser,
 * for its width and against the option table.
 */
#include "app/config_file.hpp"
#include "app/option_table.hpp"
#include "app/options.hpp"
#include "app/usage.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace nelmo::app {
namespace {

// The words of `line` as a program's arguments, the program's name first.
class Arguments {
  public:
    // Words are cut at white space and there is no quoting, so an argument with a space in it
    // cannot be written. An empty line leaves just the program's name.
    explicit Arguments(std::string_view line) {
        words_.emplace_back("nelmo");
        std::istringstream in{std::string(line)};
        for (std::string word; in >> word;)
            words_.push_back(word);
        // The pointers are taken in a second pass, once the list of words is complete. Growing the
        // vector moves its strings, and a short string keeps its characters inside the object, so
        // pointers taken earlier would dangle.
        for (auto& word : words_)
            pointers_.push_back(word.data());
    }
    std::span<char*> span() { return pointers_; }

  private:
    std::vector<std::string> words_;
    // These point into words_, so they hold only while this object lives, and a copy of the object
    // would still point into the original's words.
    std::vector<char*> pointers_;
};

// The shell is fixed here so that the result does not depend on the machine the tests run on; a
// line that names no COM1 is expected to give exec:/bin/zsh.
ParsedOptions parse(std::string_view line) {
    Arguments args(line);
    return parse_options(args.span(), "/bin/zsh", {});
}

// A row may stop after com1: it then expects a speed of 0, meaning none was given, and quiet off.
struct LineCase {
    const char* what;
    const char* args;
    const char* com1; // COM1's line as named in messages
    long baud = 0;
    bool quiet = false;
};

class CommandLineGood : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineGood, GivesTheLineAndOptions) {
    const auto& c = GetParam();
    const auto parsed = parse(c.args);
    // Stops the test before the empty options would be read, and prints the parser's own message.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->platform.com[0].text, c.com1);
    EXPECT_EQ(parsed.options->platform.baud, c.baud);
    EXPECT_EQ(parsed.options->platform.quiet, c.quiet);
}

// In "-qb 9600" q is a switch, so b may follow it in the same word and takes the next word as its
// value. After "--" a word is no longer read as an option, which lets "-odd" be the line. "--bau"
// is enough for --baud because no other long name starts that way.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineGood,
    ::testing::Values(
        LineCase{"no line is the shell", "", "exec:/bin/zsh"},
        LineCase{"a device after the speed", "-b 115200 /dev/ttyUSB0", "/dev/ttyUSB0", 115200},
        LineCase{"the speed joined to its letter", "-b115200 /dev/ttyUSB0", "/dev/ttyUSB0", 115200},
        LineCase{"the line before the options", "/dev/ttyS0 --baud=9600", "/dev/ttyS0", 9600},
        LineCase{"every line form without an option", "exec:cat", "exec:cat"},
        LineCase{"a network line without an option", "tcp:[::1]:3000", "tcp:[::1]:3000"},
        LineCase{"--com1 as before", "--com1 rfc2217:pi:2000", "rfc2217:pi:2000"},
        LineCase{"--com1= as before", "--com1=/dev/ttyS1", "/dev/ttyS1"},
        LineCase{"a prefix of a long name", "--bau 300 /dev/ttyS0", "/dev/ttyS0", 300},
        LineCase{"short forms grouped", "-qb 9600 /dev/ttyS0", "/dev/ttyS0", 9600, true},
        LineCase{"the last speed counts", "-b 9600 --baud 300 /dev/ttyS0", "/dev/ttyS0", 300},
        LineCase{"a line starting with a dash after --", "-q -- -odd", "-odd", 0, true},
        LineCase{"quiet alone", "--quiet", "exec:/bin/zsh", 0, true}),
    nelmo::testing::CaseName{});

// The whole message is compared, so a change of wording in the parser needs the same change here.
struct ErrorCase {
    const char* what;
    const char* args;
    const char* error;
};

class CommandLineBad : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineBad, SaysWhy) {
    const auto parsed = parse(GetParam().args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// "--com" is refused because it begins both --com1 and --com2. In "-b fast -b 300" the later speed
// would count, yet the bad one is still reported: a value is checked even when another replaces
// it. In "--speed -2" the word after the option is its value despite the dash, so the complaint is
// about the range and not about an unknown letter.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CommandLineBad,
    ::testing::Values(
        ErrorCase{"an unknown long option", "--no-such-option",
                  "unrecognized option '--no-such-option'"},
        ErrorCase{"an ambiguous prefix", "--com x", "ambiguous option '--com'"},
        ErrorCase{"an unknown letter", "-x", "invalid option -- 'x'"},
        ErrorCase{"a letter without its value", "-b", "option requires an argument -- 'b'"},
        ErrorCase{"a long option without its value", "/dev/ttyS0 --baud",
                  "option '--baud' requires an argument"},
        ErrorCase{"a switch with a value", "--mono=1", "option '--mono' doesn't allow an argument"},
        ErrorCase{"two lines", "/dev/ttyS0 /dev/ttyS1", "unexpected argument '/dev/ttyS1'"},
        ErrorCase{"a line both ways", "--com1 /dev/ttyS0 /dev/ttyS1",
                  "two lines for COM1: '/dev/ttyS0' with --com1 and '/dev/ttyS1'"},
        ErrorCase{"a bad speed behind a good one", "-b fast -b 300",
                  "invalid speed 'fast' for --baud (1 to 4294967295 bit/s)"},
        ErrorCase{"a bad line", "--com2 exec:", "invalid line 'exec:' for --com2"},
        ErrorCase{"text printing without a printer", "--printer-text",
                  "option '--printer-text' needs --printer"},
        ErrorCase{"a playback without its timing", "--play s.log",
                  "option '--play' needs --timing"},
        ErrorCase{"a timing without a playback", "--timing s.tm", "option '--timing' needs --play"},
        ErrorCase{"a speed without a playback", "--speed 2", "option '--speed' needs --play"},
        ErrorCase{"a playback and a line", "--play s.log --timing s.tm /dev/ttyS0",
                  "option '--play' plays on COM1: no LINE for COM1 with it"},
        ErrorCase{"a speed of nothing", "--play s.log --timing s.tm --speed 0",
                  "invalid speed '0' for --speed (0.01 to 1000000)"},
        ErrorCase{"a speed that is no number", "--play s.log --timing s.tm --speed inf",
                  "invalid speed 'inf' for --speed (0.01 to 1000000)"},
        ErrorCase{"a speed below zero", "--play s.log --timing s.tm --speed -2",
                  "invalid speed '-2' for --speed (0.01 to 1000000)"}),
    nelmo::testing::CaseName{});

TEST(CommandLine, HelpAndVersionHaveTheirLetters) {
    EXPECT_TRUE(parse("-h").options->help);
    EXPECT_TRUE(parse("--help").options->help);
    EXPECT_TRUE(parse("-V").options->version);
    EXPECT_TRUE(parse("--vers").options->version);
}

// The letters picocom and tio users reach for: -l lists, -f sets the flow control, -g logs.
TEST(CommandLine, EverydayOptionsHaveTheirLetters) {
    EXPECT_TRUE(parse("-l").options->list);
    EXPECT_EQ(parse("-f rtscts /dev/ttyS0").options->platform.modem.flow,
              platform::posix::FlowControl::rts_cts);
    EXPECT_EQ(parse("-g session.log /dev/ttyS0").options->platform.log.received, "session.log");
    // f takes the next word, "none", while g takes the rest of its own word, so "-gout.log" names
    // out.log.
    EXPECT_EQ(parse("-qf none -gout.log").options->platform.log.received, "out.log");
}

// A prefix of both spellings of one option names that option, not two.
TEST(CommandLine, SecondSpellingIsTheSameOption) {
    EXPECT_EQ(parse("--color").options->host_choice.colour, true);
    EXPECT_EQ(parse("--col").options->host_choice.colour, true);
    EXPECT_EQ(parse("--no-col").options->host_choice.colour, false);
}

// A playback takes COM1, starts without waiting at the notice screen, and is of a VT102 host
// as any line the user names.
TEST(CommandLine, PlaybackTakesComOne) {
    const auto parsed = parse("--play s.log --timing s.tm --speed 2.5");
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& options = *parsed.options;
    // The file name becomes a line of its own kind, with "play:" in front, in the place of COM1.
    EXPECT_EQ(options.platform.com[0].text, "play:s.log");
    // Quiet is on although --quiet was not given.
    EXPECT_TRUE(options.platform.quiet);
    EXPECT_EQ(options.speed, 2.5);
    EXPECT_FALSE(options.host.utf8);
}

// 0 can mark a refusal because it lies below the slowest speed allowed, 0.01, and so is no valid
// result.
struct SpeedCase {
    const char* what;
    const char* speed;
    double value; // 0: refused
};

class PlaybackSpeed : public ::testing::TestWithParam<SpeedCase> {};

// A speed is a decimal number written out in full; anything else is refused with the range.
TEST_P(PlaybackSpeed, IsReadAsWritten) {
    const auto parsed =
        parse(std::string("--play s.log --timing s.tm --speed ") + GetParam().speed);
    if (GetParam().value == 0) {
        EXPECT_EQ(parsed.error, std::string("invalid speed '") + GetParam().speed +
                                    "' for --speed (0.01 to 1000000)");
        // A refused case ends here; the checks below need options, which it does not have.
        return;
    }
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The comparison is exact, so the parser has to round as the compiler does: "0.1" must give
    // the very double that the literal 0.1 gives.
    EXPECT_EQ(parsed.options->speed, GetParam().value);
}

// The refusals are of two kinds. 1000000.5 is well formed but above the range; 1e3 would be 1000,
// well within it, and is refused for its form. Exponents, hexadecimal and nan are forms that
// strtod accepts, so a parser built on it alone would fail here.
INSTANTIATE_TEST_SUITE_P(
    Forms, PlaybackSpeed,
    ::testing::Values(
        SpeedCase{"a whole number", "3", 3}, SpeedCase{"a fraction", "0.1", 0.1},
        SpeedCase{"no digit before the point", ".25", 0.25},
        SpeedCase{"no digit after the point", "3.", 3}, SpeedCase{"the slowest", "0.01", 0.01},
        SpeedCase{"the fastest", "1000000", 1e6}, SpeedCase{"leading zeros", "007.50", 7.5},
        SpeedCase{"beyond the fastest", "1000000.5", 0}, SpeedCase{"an exponent", "1e3", 0},
        SpeedCase{"a plus sign", "+2", 0}, SpeedCase{"a decimal comma", "1,5", 0},
        SpeedCase{"two points", "1.2.3", 0}, SpeedCase{"a point alone", ".", 0},
        SpeedCase{"hexadecimal", "0x10", 0}, SpeedCase{"not a number", "nan", 0}),
    nelmo::testing::CaseName{});

// Unlike a repeated speed, a repeated --drive adds an entry, in the order given. The letter is
// stored in upper case: "a=/mnt/a" gives 'A'.
TEST(CommandLine, DrivesAddUp) {
    const auto parsed = parse("--drive a=/mnt/a --drive B=/mnt/b");
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& drives = parsed.options->platform.drives;
    // An assertion, since the lines below index both entries.
    ASSERT_EQ(drives.size(), 2U);
    EXPECT_EQ(drives[0], (std::pair<char, std::string>{'A', "/mnt/a"}));
    EXPECT_EQ(drives[1], (std::pair<char, std::string>{'B', "/mnt/b"}));
}

// --help is read in an 80-column terminal: no line may be wider.
TEST(Usage, FitsEightyColumns) {
    std::istringstream text(usage_text("~/.config/nelmo"));
    for (std::string line; std::getline(text, line);) {
        // A line of exactly 80 passes. The size is in bytes, so a character beyond ASCII would
        // count more than once.
        EXPECT_LE(line.size(), 80U) << line;
    }
}

TEST(Usage, ListsEveryOption) {
    const std::string text = usage_text("~/.config/nelmo");
    for (const auto& row : option_rows()) {
        // Builds the start of the option's row as the usage text must show it: "-b, --baud" with a
        // letter, or four spaces in place of the letter so that the long names line up. An option
        // that takes a value has the value's name after it.
        std::string forms = row.letter != '\0' ? std::string{'-', row.letter, ',', ' '} : "    ";
        forms += "--" + std::string(row.name);
        if (row.takes_value()) forms += " " + std::string(row.value_name);
        // The line break and two spaces in front tie the match to the start of a row, so a mention
        // of the option in running text is not enough.
        EXPECT_NE(text.find("\n  " + forms), std::string::npos) << forms;
    }
}

} // namespace
} // namespace nelmo::app
