/*
 * Runs the Ctrl-F2 command, which changes the default drive or directory and reports the free
 * space, and compares the screen text with the state of the virtual disk afterwards. The DOS
 * version is set before the command, because DOS 1 offers a drive only, without directories or a
 * free space line. The free space figure has cases of its own, up to the largest 64-bit value.
 */
#include "tests/support/case_name.hpp"
#include "tests/transfer/transfer_fixture.hpp"

#include <gtest/gtest.h>

namespace nelmo::transfer {
namespace {

using namespace platform::scan;

using DirectoryCommand = testing::TransferFixture;

// drive and directory are read from the disk after the command, so a message that reports a change
// is checked against what really changed. The root directory is the empty string.
struct DirectoryCase {
    const char* what;
    std::uint8_t dos_major;
    const char* typed;
    const char* screen_after_typed; // from the typed line on
    std::uint8_t drive;             // the default drive after, 0 = A:
    const char* directory;          // of the default drive after
};

class Directory : public testing::TransferFixture,
                  public ::testing::WithParamInterface<DirectoryCase> {};

// A: and C: hold \DATA; C: is the default with its root current, A: with 100 bytes free.
TEST_P(Directory, ChangesTheDefaultDriveAndDirectory) {
    const auto& c = GetParam();
    dos(c.dos_major);
    auto& disk = term.platform.disk;
    disk.directories = {R"(A:\DATA)", R"(C:\DATA)"};
    // A: gets a figure of its own, so a report with the space of the wrong drive is noticed (100
    // against 1048576).
    disk.drives['A'].free_bytes = 100;
    command(ctrl_f2, c.typed);
    const std::string text = screen();
    const std::string prompt =
        c.dos_major == 0 ? "Enter new default drive\n[d:]\n>"
                         : "Enter new default directory\n[[d:][\\][dirname][\\dirname[...]]]\n>";
    const auto typed_at = text.find(prompt);
    ASSERT_NE(typed_at, std::string::npos) << text;
    // The whole text behind the prompt has to match, so an extra or missing line fails too.
    EXPECT_EQ(text.substr(typed_at + prompt.size()), c.screen_after_typed) << c.what;
    EXPECT_EQ(disk.current_drive(), c.drive) << c.what;
    EXPECT_EQ(disk.current_directory(), c.directory) << c.what;
    EXPECT_EQ(status_row().substr(0, 13), "ON LINE  V7.0") << c.what;
}

// A typed \data is reported as DATA, the spelling on the disk. For q: the drive message appears,
// yet drive 2 (C:) stays the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, Directory,
    ::testing::ValuesIn(std::vector<DirectoryCase>{
        {"Enter alone",                       3, "\r",
         "\nDefault directory is now\n>c:\\\nDrive c: 1048576  bytes free\n",                                                2, ""    },
        {"the current drive changes nothing", 3, "c:\r",
         "c:\nDefault directory is now\n>c:\\\nDrive c: 1048576  bytes free\n",                                              2, ""    },
        {"a drive and its directory",         3, "a:\\data\r",
         "a:\\data\nDefault drive changed\nDefault directory is now\n>a:\\DATA\nDrive a: 100  "
         "bytes free\n",                                                                                                     0, "DATA"},
        {"a directory of the default drive",  3, "data\r",
         "data\nDefault directory is now\n>c:\\DATA\nDrive c: 1048576  bytes free\n",                                        2, "DATA"},
        {"DOS 1 drive",                       0, "a:\r",       "a:\nDefault drive changed\nDefault directory is now\n>a:\n", 0,
         ""                                                                                                                           },
        {"DOS 1 ignores the rest",            0, "data\r",     "data\nDefault directory is now\n>c:\n",                      2, ""    },
        {"a drive that is not there",         3, "q:\r",
         "q:\nDefault drive changed\nDefault directory is now\n>c:\\\nDrive c: 1048576  bytes "
         "free\n",                                                                                                           2, ""    },
}),
    testing::CaseName{});

// The first Enter sends a name whose drive exists but whose directory does not: A: becomes the
// default and stays so. The command then asks again, and the second Enter alone accepts A: as it
// is.
TEST_F(DirectoryCommand, ADirectoryNotFoundAsksAgainWithTheDriveChosen) {
    command(ctrl_f2, "a:\\none\r\r");
    const std::string text = screen();
    EXPECT_NE(text.find("a:\\none\nDefault drive changed\n"
                        "Directory on default drive not found - not changed\n"
                        "\nCurrent default directory is\n>a:\\\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(term.platform.disk.current_drive(), 0);
}

struct FreeSpaceCase {
    const char* what;
    std::uint64_t free_bytes;
    const char* line;
};

class FreeSpace : public testing::TransferFixture,
                  public ::testing::WithParamInterface<FreeSpaceCase> {};

TEST_P(FreeSpace, ShowsTheWholeFigure) {
    const auto& c = GetParam();
    term.platform.disk.drives['C'].free_bytes = c.free_bytes;
    command(ctrl_f2, "\r");
    // The line is searched with a line feed on both sides, so a figure that is cut off does not
    // pass.
    EXPECT_NE(screen().find(std::string("\n") + c.line + "\n"), std::string::npos) << screen();
}

// 5000000000000 is beyond 4294967295, the largest 32-bit value, and ~0ull is 18446744073709551615,
// so the figure must stay 64 bits wide up to the printing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeSpace,
    ::testing::ValuesIn(std::vector<FreeSpaceCase>{
        {"a full disk",        0,                    "Drive c: 0  bytes free"                   },
        {"beyond 32 bits",     5'000'000'000'000ull, "Drive c: 5000000000000  bytes free"       },
        {"the largest figure", ~0ull,                "Drive c: 18446744073709551615  bytes free"},
}),
    testing::CaseName{});

// C: is removed while it is the default; the report then calls the drive invalid in place of a
// figure.
TEST_F(DirectoryCommand, ADefaultDriveThatIsGoneIsAnInvalidDrive) {
    term.platform.disk.drives.erase('C');
    command(ctrl_f2, "\r");
    EXPECT_NE(screen().find("\nDrive c:  Invalid Drive\n"), std::string::npos) << screen();
}

} // namespace
} // namespace nelmo::transfer
