/*
 * Checks where the settings live and how that place is shown to the user. Two tables feed plain
 * strings to the functions that choose the directory and shorten it for display, so neither test
 * depends on the real environment. A last test uses a real temporary directory, because finding
 * the settings file means looking at the disk.
 */
#include "platform/posix/files/settings_home.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nelmo::platform::posix {
namespace {

struct HomeCase {
    const char* what;
    const char* config_home;
    const char* home;
    bool here_holds_settings;
    // Empty stands for the current directory.
    const char* directory;
};

class SettingsHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(SettingsHome, IsTheConfigurationDirectoryUnlessHereHoldsTheSettings) {
    const auto& c = GetParam();
    EXPECT_EQ(default_settings_directory({c.config_home, c.home}, c.here_holds_settings),
              c.directory);
}

// Settings found here win over both variables, as the fourth case shows with both set. After that
// comes an absolute XDG directory, then .config below HOME; the relative "cfg" is passed over in
// favour of HOME. With neither variable the result falls back to the current directory.
INSTANTIATE_TEST_SUITE_P(Environments, SettingsHome,
                         ::testing::Values(HomeCase{"the XDG directory", "/home/u/cfg", "/home/u",
                                                    false, "/home/u/cfg/nelmo"},
                                           HomeCase{"HOME without XDG", "", "/home/u", false,
                                                    "/home/u/.config/nelmo"},
                                           HomeCase{"a relative XDG directory is not used", "cfg",
                                                    "/home/u", false, "/home/u/.config/nelmo"},
                                           HomeCase{"a PARAMS.DAT here keeps it here",
                                                    "/home/u/cfg", "/home/u", true, ""},
                                           HomeCase{"nowhere else to go", "", "", false, ""}),
                         nelmo::testing::CaseName{});

struct ShownCase {
    const char* what;
    const char* directory;
    const char* home;
    const char* shown;
};

class ShownDirectory : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownDirectory, NamesHomeAsTilde) {
    const auto& c = GetParam();
    EXPECT_EQ(shown_directory(c.directory, c.home), c.shown);
}

// Home must match whole path components: "/home/u" is a string prefix of "/home/user2/nelmo", yet
// that path stays as it is. A trailing slash on home makes no difference, and a home of "/" or an
// empty one shortens nothing, or each absolute path would gain a tilde.
INSTANTIATE_TEST_SUITE_P(
    Paths, ShownDirectory,
    ::testing::Values(
        ShownCase{"the current directory", "", "/home/u", "the current directory"},
        ShownCase{"below home", "/home/u/.config/nelmo", "/home/u", "~/.config/nelmo"},
        ShownCase{"home with a slash", "/home/u/.config/nelmo", "/home/u/", "~/.config/nelmo"},
        ShownCase{"a neighbour of home", "/home/user2/nelmo", "/home/u", "/home/user2/nelmo"},
        ShownCase{"home itself", "/home/u", "/home/u", "~"},
        ShownCase{"the root as home", "/etc/nelmo", "/", "/etc/nelmo"},
        ShownCase{"no home", "/srv/nelmo", "", "/srv/nelmo"}),
    nelmo::testing::CaseName{});

TEST(SettingsFile, IsFoundInAnyCase) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() /
                         ("nelmo-settings-home-" +
                          std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_FALSE(holds_settings_file(dir.string()));
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // check.
    std::ofstream(dir / "DIALER.DAT") << "x";
    EXPECT_FALSE(holds_settings_file(dir.string())) << "the dialing directory alone";
    // Written in lower case on purpose: on a case-sensitive file system an exact lookup of
    // PARAMS.DAT would miss it.
    std::ofstream(dir / "params.dat") << "x";
    EXPECT_TRUE(holds_settings_file(dir.string()));
    // A directory that does not exist counts as holding no settings.
    EXPECT_FALSE(holds_settings_file((dir / "missing").string()));
    fs::remove_all(dir);
}

} // namespace
} // namespace nelmo::platform::posix
