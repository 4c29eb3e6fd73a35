/*
 * Checks how the text of a configuration file and the words of a command line combine into one set
 * of options, and which message a faulty file gives. The helper parse() hands both to read_config
 * and parse_options as strings, so no file is needed on disk. The ConfigGood and ConfigBad tables
 * go through it. The option table test calls read_config alone, because its dummy value would not
 * pass parse_options for every option.
 */
#include "app/config_file.hpp"
#include "app/option_table.hpp"
#include "app/options.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace nelmo::app {
namespace {

// Splits the line at white space, so no argument in these tests can contain a blank. With no LINE
// given, the shell passed here comes back as "exec:/bin/sh". The name "cfg" is what the expected
// errors begin with.
ParsedOptions parse(std::string_view file, std::string_view line) {
    std::vector<std::string> words{"nelmo"};
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        words.push_back(word);
    // The pointers refer to the characters held in words, so they are taken only once words has
    // stopped growing; a later push_back could move the strings and leave them dangling.
    std::vector<char*> args;
    for (auto& word : words)
        args.push_back(word.data());
    return parse_options(args, "/bin/sh", read_config(file, "cfg"));
}

// The baud above the first section is a default: router names no speed and so gets 300, while
// board replaces it with 115200. Router's lines end in CR LF, and its value holds brackets and
// colons that must stay part of the value.
constexpr const char* board = "# the bench board\n"
                              "baud = 300\n"
                              "\n"
                              "[board]\n"
                              "line = /dev/ttyUSB0\n"
                              "baud = 115200\n"
                              "quiet\n"
                              "\n"
                              "[router]\r\n"
                              "line = tcp:[::1]:2000\r\n";

// A baud of 0 is expected where neither the file nor the command line sets a speed.
struct ProfileCase {
    const char* what;
    const char* file;
    const char* args;
    const char* com1;
    long baud;
    bool quiet;
};

class ConfigGood : public ::testing::TestWithParam<ProfileCase> {};

// The ASSERT stops the test when parsing failed, since the lines after it dereference options.
TEST_P(ConfigGood, GivesOptionsUnderTheCommandLine) {
    const auto& c = GetParam();
    const auto parsed = parse(c.file, c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->platform.com[0].text, c.com1);
    EXPECT_EQ(parsed.options->platform.baud, c.baud);
    EXPECT_EQ(parsed.options->platform.quiet, c.quiet);
}

// The nearer source wins: with "-b 9600 board" the speed goes from the default 300 over the
// profile's 115200 to 9600, while line and quiet still come from the profile. A word that names no
// profile is taken as the LINE itself. Quotes keep a trailing blank, as in "exec:cat ".
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigGood,
    ::testing::Values(
        ProfileCase{"no file", "", "", "exec:/bin/sh", 0, false},
        ProfileCase{"the defaults alone", board, "", "exec:/bin/sh", 300, false},
        ProfileCase{"a profile over the defaults", board, "board", "/dev/ttyUSB0", 115200, true},
        ProfileCase{"a profile with CR LF lines", board, "router", "tcp:[::1]:2000", 300, false},
        ProfileCase{"the command line wins", board, "-b 9600 board", "/dev/ttyUSB0", 9600, true},
        ProfileCase{"--com1 wins over the profile's line", board, "--com1 /dev/ttyS1 board",
                    "/dev/ttyS1", 115200, true},
        ProfileCase{"a LINE that is no profile", board, "/dev/ttyS0", "/dev/ttyS0", 300, false},
        ProfileCase{"a switch set off", "quiet\n[b]\nquiet = no\n", "b", "exec:/bin/sh", 0, false},
        ProfileCase{"a switch set on", "quiet = yes\n", "", "exec:/bin/sh", 0, true},
        ProfileCase{"a quoted value", "[p]\ncom1 = \"exec:cat \"\n", "p", "exec:cat ", 0, false},
        ProfileCase{"comments and blanks", "; one\n  # two\n\t\nbaud=1200  \n", "", "exec:/bin/sh",
                    1200, false}),
    nelmo::testing::CaseName{});

// The error is compared whole, including the file name and the line number, which counts from 1.
struct BadFileCase {
    const char* what;
    const char* file;
    const char* error;
};

class ConfigBad : public ::testing::TestWithParam<BadFileCase> {};

// The command line is empty, so an error can only come from the file, and in_file must say so.
TEST_P(ConfigBad, NamesTheFileAndLine) {
    const auto parsed = parse(GetParam().file, "");
    EXPECT_FALSE(parsed.options);
    EXPECT_TRUE(parsed.in_file);
    EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ConfigBad,
    ::testing::Values(
        BadFileCase{"an unknown option", "bod = 1\n", "cfg:1: unknown option 'bod'"},
        BadFileCase{"a prefix is not a name", "bau = 1\n", "cfg:1: unknown option 'bau'"},
        BadFileCase{"a bad value", "\n\nbaud = fast\n",
                    "cfg:3: invalid speed 'fast' for --baud (1 to 4294967295 bit/s)"},
        BadFileCase{"a bad value in a profile not asked for", "[a]\n[b]\nbaud = 0\n",
                    "cfg:3: invalid speed '0' for --baud (1 to 4294967295 bit/s)"},
        BadFileCase{"an open section", "[board\n", "cfg:1: a profile is named as [NAME]"},
        BadFileCase{"a profile name with a blank", "[a b]\n",
                    "cfg:1: invalid profile name 'a b' (letters, digits, '-', '_' and '.')"},
        BadFileCase{"a profile twice", "[b]\nbaud = 1\n[b]\n",
                    "cfg:3: profile 'b' again (first at line 1)"},
        BadFileCase{"a command-line option", "help\n",
                    "cfg:1: 'help' is for the command line only"},
        BadFileCase{"an option without its value", "baud\n",
                    "cfg:1: 'baud' needs a value: baud = N"},
        BadFileCase{"a switch neither on nor off", "mono = maybe\n", "cfg:1: 'mono' is yes or no"},
        BadFileCase{"a value without a name", "= 5\n",
                    "cfg:1: expected NAME = VALUE, [PROFILE] or a # comment"}),
    nelmo::testing::CaseName{});

// The same bad line that makes ConfigBad fail must not keep --help from giving options.
TEST(Config, BadFileStillLetsHelpAnswer) {
    const auto parsed = parse("bod = 1\n", "--help");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->help);
}

// The file is valid here, so the bad speed belongs to the command line and in_file stays false.
TEST(Config, CommandLineErrorsAreNotTheFiles) {
    const auto parsed = parse("baud = 300\n", "--baud fast");
    EXPECT_FALSE(parsed.in_file);
}

// Every option the command line takes is a key of the file too, but for --help and the like.
TEST(Config, TakesEveryOptionByItsName) {
    // An option that takes a value gets the dummy "x", a switch stands alone on its line.
    for (const auto& row : option_rows()) {
        const std::string key(row.name);
        const auto file = read_config(key + (row.takes_value() ? " = x\n" : "\n"), "cfg");
        if (row.command_line_only) {
            EXPECT_NE(file.error.find("command line only"), std::string::npos) << key;
        } else {
            // Even baud accepts "x" at this stage: read_config checks the form of a line, and the
            // value is judged later in parse_options.
            EXPECT_EQ(file.error, "") << key;
            ASSERT_EQ(file.defaults.size(), 1U) << key;
            // Compares addresses, not contents: the setting must point at the table's own row, so
            // option_rows() has to give the same storage on each call.
            EXPECT_EQ(file.defaults[0].row, &row) << key;
        }
    }
}

// Unlike baud, where the command line replaces the file's value, each drive is added, so A from
// the file and B from the command line make two.
TEST(Config, DrivesAddUpAcrossFileAndCommandLine) {
    const auto parsed = parse("drive = A=/mnt/a\n", "--drive B=/mnt/b");
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->platform.drives.size(), 2U);
}

} // namespace
} // namespace nelmo::app
