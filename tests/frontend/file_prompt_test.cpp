// The send command's file prompt: the names typed (a backslash keeps a blank in one) and Tab
// completing the last of them against a directory of known files.
#include "frontend/file_prompt.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace nelmo::frontend {
namespace {

namespace fs = std::filesystem;

// Feeds one character per call, as keys come, so the prompt has to remember a backslash until the
// next character.
void type(FilePrompt& prompt, std::string_view text) {
    for (const char c : text)
        prompt.type(c);
}

struct NamesCase {
    const char* what;
    std::string typed;
    std::vector<std::string> names;
};

class FilePromptNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(FilePromptNames, AreTheWordsTyped) {
    FilePrompt prompt;
    type(prompt, GetParam().typed);
    EXPECT_EQ(prompt.names(), GetParam().names);
}

// The literals double each backslash: "a\\\\b" types a, two backslashes and b, and the first keeps
// the second, so a single one is left in the name.
const NamesCase names_cases[] = {
    {"nothing",                   "",                 {}                  },
    {"one name",                  "a.bin",            {"a.bin"}           },
    {"names between blanks",      "  a.bin   b.txt ", {"a.bin", "b.txt"}  },
    {"a backslash keeps a blank", "my\\ file.txt x",  {"my file.txt", "x"}},
    {"and a backslash",           "a\\\\b",           {"a\\b"}            },
    {"a path",                    "/tmp/x dir/y",     {"/tmp/x", "dir/y"} },
};

INSTANTIATE_TEST_SUITE_P(Cases, FilePromptNames, ::testing::ValuesIn(names_cases),
                         nelmo::testing::CaseName{});

// A directory with report.txt, report.log, readme, my file.bin, .hidden and docs/guide.txt.
class FilePromptCompletion : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random number keeps runs at the same time out of one another's directory, which
        // TearDown() removes whole.
        root_ =
            fs::temp_directory_path() / ("nelmo-prompt-" + std::to_string(std::random_device{}()));
        // docs has to be there before the loop, since an ofstream makes no directories and
        // guide.txt would be missing without an error.
        fs::create_directories(root_ / "docs");
        for (const char* name :
             {"report.txt", "report.log", "readme", "my file.bin", ".hidden", "docs/guide.txt"}) {
            std::ofstream(root_ / name) << "x";
        }
    }
    void TearDown() override { fs::remove_all(root_); }

    // The text after typing `typed` and one Tab, and the matches the Tab found.
    std::pair<std::string, std::vector<std::string>> tab(std::string_view typed) {
        // Each call starts from an empty prompt. complete() changes the prompt's text, so it has
        // to run before text() is read.
        FilePrompt prompt;
        type(prompt, typed);
        auto matches = prompt.complete(root_);
        return {prompt.text(), matches};
    }

    fs::path root_;
};

TEST_F(FilePromptCompletion, OneMatchIsCompletedWithABlankAfterIt) {
    EXPECT_EQ(tab("x rea").first, "x readme ");
}

TEST_F(FilePromptCompletion, SeveralMatchesAreCompletedAsFarAsTheyAgree) {
    const auto [text, matches] = tab("rep");
    // Both names agree up to "report."; no blank follows, because the name is not finished yet.
    EXPECT_EQ(text, "report.");
    EXPECT_EQ(matches, (std::vector<std::string>{"report.log", "report.txt"}));
}

TEST_F(FilePromptCompletion, ADirectoryGetsASlashAndItsFilesComplete) {
    // The slash comes without a blank, so that the next characters typed go on into the directory.
    EXPECT_EQ(tab("do").first, "docs/");
    EXPECT_EQ(tab("docs/g").first, "docs/guide.txt ");
}

TEST_F(FilePromptCompletion, ABlankInTheNameIsWrittenWithABackslash) {
    // Without the backslash, names() would read the result as two names, my and file.bin.
    EXPECT_EQ(tab("my").first, "my\\ file.bin ");
}

TEST_F(FilePromptCompletion, HiddenFilesOnlyWhenTheNameStartsWithADot) {
    EXPECT_EQ(tab(".h").first, ".hidden ");
    // Nothing typed means no leading dot either, so .hidden has to be missing from the matches.
    const auto all = tab("").second;
    EXPECT_EQ(std::ranges::count(all, std::string(".hidden")), 0);
}

TEST_F(FilePromptCompletion, NoMatchLeavesTheTextAsItIs) {
    const auto [text, matches] = tab("zzz");
    EXPECT_EQ(text, "zzz");
    EXPECT_TRUE(matches.empty());
}

TEST_F(FilePromptCompletion, AnAbsolutePathIsCompletedInItsOwnDirectory) {
    // complete() still gets root_ as its directory, but the typed path holds it already and it
    // must not appear twice.
    const std::string typed = (root_ / "docs" / "gu").string();
    EXPECT_EQ(tab(typed).first, (root_ / "docs" / "guide.txt").string() + " ");
}

} // namespace
} // namespace nelmo::frontend
