/*
 * Looks up the directory of a compiled terminfo entry, derives the TERM value from it and finds
 * the running program's own directory. The fixture builds a throwaway tree around a bin directory,
 * the tests place entry files in it, and found() starts the lookup from bin with a relative share
 * path.
 */
#include "platform/posix/tty/terminal_description.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;

class TerminfoBesideBinary : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("nelmo-terminfo-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The path depends only on the test's name, so a tree left by an interrupted run would
        // otherwise add entries to this one.
        fs::remove_all(root);
        fs::create_directories(root / "bin");
    }
    void TearDown() override { fs::remove_all(root); }
    void entry(const fs::path& dir, const char* letter = "n") {
        fs::create_directories(dir / letter);
        std::ofstream(dir / letter / "nelmo") << "compiled";
    }
    std::string found() { return find_terminfo_dir((root / "bin").string(), "../share/terminfo"); }
    fs::path root;
};

TEST_F(TerminfoBesideBinary, TheBuildTreesDirectoryComesFirst) {
    entry(root / "bin" / "terminfo");
    entry(root / "share" / "terminfo");
    EXPECT_EQ(found(), (root / "bin" / "terminfo").string());
}

TEST_F(TerminfoBesideBinary, TheInstalledPrefixIsFoundFromTheBinary) {
    entry(root / "share" / "terminfo");
    EXPECT_EQ(found(), (root / "share" / "terminfo").string());
}

TEST_F(TerminfoBesideBinary, AnEntryFiledUnderItsHexCodeCounts) {
    // 0x6e is the ASCII code of 'n', the other form a terminfo subdirectory name can take.
    entry(root / "share" / "terminfo", "6e");
    EXPECT_EQ(found(), (root / "share" / "terminfo").string());
}

TEST_F(TerminfoBesideBinary, NoEntryMeansNoDirectory) {
    // The first place has the right letter but no entry file, the second only another letter's
    // directory.
    fs::create_directories(root / "bin" / "terminfo" / "n");
    fs::create_directories(root / "share" / "terminfo" / "v");
    EXPECT_EQ(found(), "");
    EXPECT_EQ(find_terminfo_dir("", "../share/terminfo"), "");
}

TEST(ProgramTerm, TheUsersChoiceThenNelmoWhereDescribedThenVt102) {
    EXPECT_EQ(program_term("vt100", "/usr/share/terminfo"), "vt100");
    EXPECT_EQ(program_term("", "/usr/share/terminfo"), "nelmo");
    EXPECT_EQ(program_term("", ""), "vt102");
    // The colour flag matters only when the user chose nothing and a description directory was
    // found.
    EXPECT_EQ(program_term("", "/usr/share/terminfo", true), "nelmo-color");
    EXPECT_EQ(program_term("vt100", "/usr/share/terminfo", true), "vt100");
    EXPECT_EQ(program_term("", "", true), "vt102");
}

TEST(ExecutableDirectory, IsTheDirectoryOfThisTest) {
    EXPECT_TRUE(fs::exists(fs::path(executable_directory()) / "test_platform"));
}

} // namespace
} // namespace nelmo::platform::posix
