// DIALER.DAT in every state the start-up load, read (F3) and store (F4) can meet it.
#include "dialer/dialing_directory.hpp"

#include "core/control_flow.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace nelmo::dialer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::VirtualFiles;

constexpr const char* file_name = "DIALER.DAT";

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes built_in_file() {
    std::string entry = std::string(20, '-') + "ATDT" + std::string(46, ' ') + "\r\n";
    std::string file;
    for (int n = 0; n < 10; ++n)
        file += entry;
    return bytes_of(file);
}

// A directory whose every byte differs from the built-in one and from its neighbours.
Bytes patterned_file(std::size_t size = directory_size) {
    Bytes file(size);
    for (std::size_t i = 0; i < size; ++i)
        file[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return file;
}

Bytes image_bytes(const DialingDirectory& directory) {
    const auto image = directory_image(directory);
    return Bytes(image.begin(), image.end());
}

DialingDirectory directory_of(const Bytes& bytes) {
    DirectoryImage image{};
    std::copy_n(bytes.begin(), image.size(), image.begin());
    return directory_from_image(image);
}

// Answers every critical error the same way and counts the questions.
struct ScriptedCriticalErrors final : platform::CriticalErrorHandler {
    platform::CriticalAnswer answer = platform::CriticalAnswer::retry;
    int asked = 0;
    platform::CriticalAnswer critical_error(std::uint8_t) override {
        ++asked;
        return answer;
    }
};

TEST(BuiltInDirectory, IsTenEntriesOfDashesAtdtBlanksAndCrLf) {
    EXPECT_EQ(image_bytes(built_in_directory()), built_in_file());
}

TEST(DirectoryFile, IsDialerDatOnTheCurrentDriveWithOneRecordOfTheWholeImage) {
    const auto fcb = directory_file_control_block();
    EXPECT_EQ(fcb.drive, 0);
    EXPECT_EQ(std::string(fcb.name.begin(), fcb.name.end()), "dialer  ");
    EXPECT_EQ(std::string(fcb.extension.begin(), fcb.extension.end()), "dat");
    EXPECT_EQ(VirtualFiles::file_name(fcb), file_name);
}

TEST(EntryBytes, FollowTheScreenColumns) {
    const auto directory = directory_of(patterned_file());
    const Bytes file = patterned_file();
    for (const auto& [entry, column] : {
             std::pair{0, 0 },
             {0, 19},
             {0, 20},
             {3, 69},
             {9, 71}
    }) {
        EXPECT_EQ(entry_byte(directory, entry, column), file[72 * entry + column])
            << entry << "," << column;
    }
}

struct LoadCase {
    const char* what;
    std::function<void(VirtualFiles&)> prepare;
    setup::LoadResult result;
    std::string message; // at row 24, column 40 of page 0; empty for none
    int beeps;
    std::optional<Bytes> file_after; // nullopt: no file
    Bytes image_after;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

const Bytes earlier_image = Bytes(directory_size, 'e');

const LoadCase load_cases[] = {
    {"missing file is created with the built-in entries",  [](VirtualFiles&) {},
     setup::LoadResult::ok,                                                                                                                           "New Dialing Drectory Created",              2, built_in_file(),     built_in_file() },
    {"valid file is read",                                 [](VirtualFiles& d) { d.files[file_name] = patterned_file(); },
     setup::LoadResult::ok,                                                                                                                           "",                                          1, patterned_file(),    patterned_file()},
    {"longer file is read as its first record",
     [](VirtualFiles& d) { d.files[file_name] = patterned_file(900); },                                                    setup::LoadResult::ok,     "",
     1,                                                                                                                                                                                               patterned_file(900), patterned_file()},
    {"short file is refused and leaves the image",
     [](VirtualFiles& d) { d.files[file_name] = patterned_file(719); },                                                    setup::LoadResult::failed,
     "Dialing Directory Access Error",                                                                                                                                                             2, patterned_file(719), earlier_image   },
    {"empty file is refused",                              [](VirtualFiles& d) { d.files[file_name] = {}; },
     setup::LoadResult::failed,                                                                                                                       "Dialing Directory Access Error",            2, Bytes{},             earlier_image   },
    {"file that cannot be opened is refused",
     [](VirtualFiles& d) {
         d.files[file_name] = patterned_file();
         d.fail_open = true;
     },                                                                                                                    setup::LoadResult::failed, "Error While Opening Dialing Directory",     2, patterned_file(),
     earlier_image                                                                                                                                                                                                                         },
    {"no directory space",                                 [](VirtualFiles& d) { d.fail_create = true; },                  setup::LoadResult::failed,
     "Disk Directory Full",                                                                                                                                                                        2, std::nullopt,        earlier_image   },
    {"full disk leaves no cut-off file behind",            [](VirtualFiles& d) { d.free_bytes = 100; },
     setup::LoadResult::failed,                                                                                                                       "Disk Full While Writing Dialing Directory", 2, std::nullopt,
     built_in_file()                                                                                                                                                                                                                       },
    {"failed close",                                       [](VirtualFiles& d) { d.fail_close = true; },                   setup::LoadResult::failed,
     "Disk Swap Error - See User Manual",                                                                                                                                                          2, built_in_file(),     built_in_file() },
    {"disk error on the search does not replace the file",
     [](VirtualFiles& d) {
         d.files[file_name] = patterned_file();
         d.drive_not_ready = 1;
     },                                                                                                                    setup::LoadResult::ok,     "",                                          1, patterned_file(),    patterned_file()},
    {"lasting disk error creates nothing",                 [](VirtualFiles& d) { d.drive_not_ready = 100; },
     setup::LoadResult::failed,                                                                                                                       "Disk Directory Full",                       2, std::nullopt,        earlier_image   },
};

class Load : public ::testing::TestWithParam<LoadCase> {};

// The start-up's load: nothing installed to answer a disk error yet.
TEST_P(Load, GivesTheResultMessageBeepsFileAndImage) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.disk.set_critical_error_handler(nullptr);
    term.t.dialer.directory = directory_of(earlier_image);
    c.prepare(term.platform.disk);
    term.t.video.set_cursor(0, 5, 7);
    const std::string status_row = term.row(24);
    const int beeps_before = term.platform.beeps;

    EXPECT_EQ(load_dialing_directory(term.t, 2), c.result);

    EXPECT_EQ(term.platform.beeps - beeps_before, c.beeps);
    if (c.message.empty()) {
        EXPECT_EQ(term.row(24), status_row);
    } else if (c.message.size() < 40) {
        EXPECT_EQ(term.row(24).substr(40, c.message.size()), c.message);
    }
    const bool refused = c.result == setup::LoadResult::failed;
    EXPECT_EQ(term.platform.exit_text, refused ? c.message + "\n" : "")
        << "a refusal's message is shown again once the user's terminal is back";
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{5, 7})) << "terminal cursor put back";
    const auto& files = term.platform.disk.files;
    if (c.file_after) {
        ASSERT_TRUE(files.contains(file_name));
        EXPECT_EQ(files.at(file_name), *c.file_after);
    } else {
        EXPECT_FALSE(files.contains(file_name));
    }
    EXPECT_EQ(image_bytes(term.t.dialer.directory), c.image_after);
}

INSTANTIATE_TEST_SUITE_P(DialerDat, Load, ::testing::ValuesIn(load_cases), testing::CaseName{});

TEST(LoadMessages, ArePausedBetweenTheirBeeps) {
    testing::TestTerminal created;
    auto start = created.platform.time.now();
    load_dialing_directory(created.t, 2);
    EXPECT_EQ(created.platform.time.now() - start, 2 * core::beep_length + core::short_pause);

    testing::TestTerminal refused;
    refused.platform.disk.fail_create = true;
    start = refused.platform.time.now();
    load_dialing_directory(refused.t, 2);
    EXPECT_EQ(refused.platform.time.now() - start, 2 * core::beep_length + core::short_pause);
}

TEST(LoadPage, IsPageZeroOnlyOnAMonochromeDisplay) {
    for (const auto& [adapter, page] : {
             std::pair{0, 1},
             {2, 1},
             {3, 0}
    }) {
        testing::TestTerminal term;
        term.t.dialer.dialing_page = 7;
        load_dialing_directory(term.t, static_cast<std::uint8_t>(adapter));
        EXPECT_EQ(term.t.dialer.dialing_page, page) << adapter;
    }
}

TEST(LoadCriticalErrors, AfterARestartGoToThePromptAndARetryReadsTheFile) {
    testing::TestTerminal term;
    term.platform.disk.files[file_name] = patterned_file();
    term.platform.disk.drive_not_ready = 1;
    term.platform.keys.type("r");
    EXPECT_EQ(load_dialing_directory(term.t, 2), setup::LoadResult::ok);
    EXPECT_EQ(term.platform.disk.critical_errors, 1);
    EXPECT_TRUE(term.platform.keys.keys.empty()) << "the prompt took the answer";
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

TEST(LoadCriticalErrors, AreRetriedWhenTheUserSaysSo) {
    testing::TestTerminal term;
    ScriptedCriticalErrors handler;
    term.platform.disk.set_critical_error_handler(&handler);
    term.platform.disk.files[file_name] = patterned_file();
    term.platform.disk.drive_not_ready = 2;
    EXPECT_EQ(load_dialing_directory(term.t, 2), setup::LoadResult::ok);
    EXPECT_EQ(handler.asked, 2);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

// Read and store run with the dialing page up; these tests call them as its keys do.
struct FileCommands : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override {
        term.t.dialer.directory = directory_of(earlier_image);
        term.t.dialer.dialing_page = 1;
        term.t.video.select_page(1);
        term.t.video.set_cursor(0, 3, 4);
    }
    VirtualFiles& disk() { return term.platform.disk; }
    Bytes image() const { return image_bytes(term.t.dialer.directory); }
    std::string prompt_row() const { return term.trimmed_row(22, 1); }
};

TEST_F(FileCommands, ReadReplacesTheImageWithTheFile) {
    disk().files[file_name] = patterned_file(800);
    read_dialing_directory(term.t);
    EXPECT_EQ(image(), patterned_file());
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(prompt_row(), "");
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(term.t.dialer.saved_terminal_cursor, (platform::CursorPosition{3, 4}));
}

struct ReadRetryCase {
    const char* what;
    std::function<void(VirtualFiles&)> prepare;
    std::function<void(platform::VirtualKeyboard&)> answers;
    int prompts;
    Bytes image_after;
};
void PrintTo(const ReadRetryCase& c, std::ostream* os) {
    *os << c.what;
}

const ReadRetryCase read_retry_cases[] = {
    {"missing file, F1 keeps the edits",                [](VirtualFiles&) {},
     [](platform::VirtualKeyboard& k) { k.press(0x3B); },                                                                                                                       1, earlier_image   },
    {"missing file, any extended key gives up",         [](VirtualFiles&) {},
     [](platform::VirtualKeyboard& k) { k.press(0x48); },                                                                                                                       1, earlier_image   },
    {"missing file, space and a letter try again",      [](VirtualFiles&) {},
     [](platform::VirtualKeyboard& k) {
         k.type(" x");
         k.press(0x3B);
     },                                                                                                                                                                         3, earlier_image   },
    {"short file is not read",                          [](VirtualFiles& d) { d.files[file_name] = patterned_file(500); },
     [](platform::VirtualKeyboard& k) { k.press(0x3B); },                                                                                                                       1, earlier_image   },
    {"file that cannot be opened",
     [](VirtualFiles& d) {
         d.files[file_name] = patterned_file();
         d.fail_open = true;
     },                                                                                                                    [](platform::VirtualKeyboard& k) { k.press(0x3B); }, 1, earlier_image   },
    {"space after a passing disk error reads the file",
     [](VirtualFiles& d) {
         d.files[file_name] = patterned_file();
         d.set_critical_error_handler(nullptr);
         d.drive_not_ready = 1;
     },                                                                                                                    [](platform::VirtualKeyboard& k) { k.type(" "); },   1, patterned_file()},
};

class ReadRetry : public ::testing::TestWithParam<ReadRetryCase> {};

TEST_P(ReadRetry, PromptsOnRow22UntilReadOrCancelled) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(earlier_image);
    term.t.video.select_page(1);
    c.prepare(term.platform.disk);
    c.answers(term.platform.keys);

    read_dialing_directory(term.t);

    EXPECT_EQ(term.platform.beeps, c.prompts) << "one beep for each prompt";
    EXPECT_TRUE(term.platform.keys.keys.empty()) << "every answer was read";
    EXPECT_EQ(term.trimmed_row(22, 1), "Can't find DIALER.DAT. F1 to cancel, space to try again.");
    EXPECT_EQ(term.cell(22, 0, 1).attribute, 0x07);
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), c.image_after);
}

INSTANTIATE_TEST_SUITE_P(DialerDat, ReadRetry, ::testing::ValuesIn(read_retry_cases),
                         testing::CaseName{});

struct StoreCase {
    const char* what;
    std::function<void(VirtualFiles&)> prepare;
    StoreResult result;
    std::optional<Bytes> file_after;
};
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.what;
}

Bytes earlier_image_then(std::size_t size) {
    Bytes file = patterned_file(size);
    std::copy(earlier_image.begin(), earlier_image.end(), file.begin());
    return file;
}

const StoreCase store_cases[] = {
    {"missing file is created",                   [](VirtualFiles&) {},                                           StoreResult::written,            earlier_image     },
    {"existing file is rewritten",                [](VirtualFiles& d) { d.files[file_name] = patterned_file(); },
     StoreResult::written,                                                                                                                         earlier_image     },
    {"longer file keeps what follows the record",
     [](VirtualFiles& d) { d.files[file_name] = patterned_file(1000); },                                          StoreResult::written,
     earlier_image_then(1000)                                                                                                                                        },
    {"shorter file grows to the whole record",
     [](VirtualFiles& d) { d.files[file_name] = patterned_file(10); },                                            StoreResult::written,
     earlier_image                                                                                                                                                   },
    {"no file can be opened or created",
     [](VirtualFiles& d) {
         d.fail_open = true;
         d.fail_create = true;
     },                                                                                                           StoreResult::no_directory_space, std::nullopt      },
    {"full disk",                                 [](VirtualFiles& d) { d.free_bytes = 0; },                      StoreResult::disk_full,          std::nullopt      },
    {"full disk keeps a file that was there",
     [](VirtualFiles& d) {
         d.files[file_name] = patterned_file(10);
         d.free_bytes = 0;
     },                                                                                                           StoreResult::disk_full,          patterned_file(10)},
    {"failed close",                              [](VirtualFiles& d) { d.fail_close = true; },                   StoreResult::close_failed,
     earlier_image                                                                                                                                                   },
};

class Store : public ::testing::TestWithParam<StoreCase> {};

TEST_P(Store, WritesTheImageAsItIsOrSaysWhyNot) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(earlier_image);
    term.t.video.select_page(1);
    term.t.video.set_cursor(0, 3, 4);
    c.prepare(term.platform.disk);

    EXPECT_EQ(store_dialing_directory(term.t), c.result);

    const auto& files = term.platform.disk.files;
    if (c.file_after) {
        ASSERT_TRUE(files.contains(file_name));
        EXPECT_EQ(files.at(file_name), *c.file_after);
    } else {
        EXPECT_FALSE(files.contains(file_name));
    }
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(term.t.dialer.saved_terminal_cursor, (platform::CursorPosition{3, 4}));
    EXPECT_EQ(image_bytes(term.t.dialer.directory), earlier_image) << "the image stays";
}

INSTANTIATE_TEST_SUITE_P(DialerDat, Store, ::testing::ValuesIn(store_cases), testing::CaseName{});

TEST(StoreThenLoad, GivesBackTheStoredImage) {
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(patterned_file());
    store_dialing_directory(term.t);
    term.t.dialer.directory = built_in_directory();
    EXPECT_EQ(load_dialing_directory(term.t, 2), setup::LoadResult::ok);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

} // namespace
} // namespace nelmo::dialer
