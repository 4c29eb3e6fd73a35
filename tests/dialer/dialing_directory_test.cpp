// DIALER.DAT in every state the start-up load, read (F3) and store (F4) can meet it.
#include "dialer/dialing_directory.hpp"

#include "core/control_flow.hpp"
#include "platform/scan_codes.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace nelmo::dialer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::VirtualFiles;

// The program names the file with drive 0, the current drive, which on the virtual disk is C: at
// its root.
constexpr const char* file_name = R"(C:\DIALER.DAT)";

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Spelled out here instead of taken from built_in_directory(), so the two can be compared. An
// entry is 20 + 4 + 46 + 2 = 72 bytes, and ten of them make 720.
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
    // Starts 1, 8, 15 and wraps at 256. As 7 is odd, a value comes back only after 256 bytes, so
    // shifted data is noticed. A longer file begins with the same bytes as a shorter one, which
    // the cases for long files rely on.
    for (std::size_t i = 0; i < size; ++i)
        file[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return file;
}

Bytes image_bytes(const DialingDirectory& directory) {
    const auto image = directory_image(directory);
    return Bytes(image.begin(), image.end());
}

// Needs at least a whole image in bytes, since the copy takes image.size() of them without looking
// at the length. Anything beyond that is ignored.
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

// The control block keeps the name in lower case, padded with blanks to eight characters;
// fcb_file_name gives it without padding and in capitals.
TEST(DirectoryFile, IsDialerDatOnTheCurrentDriveWithOneRecordOfTheWholeImage) {
    const auto fcb = directory_file_control_block();
    EXPECT_EQ(fcb.drive, 0);
    EXPECT_EQ(std::string(fcb.name.begin(), fcb.name.end()), "dialer  ");
    EXPECT_EQ(std::string(fcb.extension.begin(), fcb.extension.end()), "dat");
    EXPECT_EQ(platform::fcb_file_name(fcb), "DIALER.DAT");
}

// A byte is found at 72 * entry + column: entry 3, column 69 is byte 285, and entry 9, column 71
// is byte 719, the last one. Columns 19 and 20 lie on either side of the border between the dashes
// and ATDT.
TEST(EntryBytes, FollowTheScreenColumns) {
    const auto directory = directory_of(patterned_file());
    const Bytes file = patterned_file();
    struct Spot {
        int entry;
        int column;
    };
    for (const Spot spot : {
             Spot{0, 0 },
             Spot{0, 19},
             Spot{0, 20},
             Spot{3, 69},
             Spot{9, 71}
    }) {
        EXPECT_EQ(entry_byte(directory, spot.entry, spot.column),
                  file[static_cast<std::size_t>(72 * spot.entry + spot.column)])
            << spot.entry << "," << spot.column;
    }
}

// The states DIALER.DAT can be met in.
using FileState = void (*)(VirtualFiles&);
// Leaves the virtual disk as it comes, without DIALER.DAT.
void no_file(VirtualFiles&) {}
void valid_file(VirtualFiles& d) {
    d.files[file_name] = patterned_file();
}
void long_file(VirtualFiles& d) {
    d.files[file_name] = patterned_file(900);
}
// One byte less than the 720 of a whole directory, the narrowest miss.
void short_file(VirtualFiles& d) {
    d.files[file_name] = patterned_file(719);
}
void tiny_file(VirtualFiles& d) {
    d.files[file_name] = patterned_file(10);
}
void empty_file(VirtualFiles& d) {
    d.files[file_name] = {};
}
// The file is there, so the search finds it and the failure comes at the opening, not as a missing
// file.
void unopenable_file(VirtualFiles& d) {
    valid_file(d);
    d.fail_open = true;
}
void unreadable_file(VirtualFiles& d) {
    valid_file(d);
    d.fail_read = true;
}
void directory_full(VirtualFiles& d) {
    d.fail_create = true;
}
// Neither opening an old file nor creating a new one works, which leaves a store no way to write.
void nowhere_to_write(VirtualFiles& d) {
    d.fail_open = true;
    d.fail_create = true;
}
// Room for 100 bytes where 720 are needed: the file can be created, but the write fails.
void full_disk(VirtualFiles& d) {
    d.drives['C'].free_bytes = 100;
}
void tiny_file_full_disk(VirtualFiles& d) {
    tiny_file(d);
    d.drives['C'].free_bytes = 0;
}
void failing_close(VirtualFiles& d) {
    d.fail_close = true;
}
// A drive that is not ready once, with nothing installed to answer: the first start.
void passing_disk_error(VirtualFiles& d) {
    valid_file(d);
    d.set_critical_error_handler(nullptr);
    d.drive_not_ready = 1;
}
// More failures than a load makes attempts, so the drive is never ready. The search then finds no
// file and creating one fails as well, which is why the table expects the message for a full
// directory.
void lasting_disk_error(VirtualFiles& d) {
    d.set_critical_error_handler(nullptr);
    d.drive_not_ready = 100;
}

// What a file or the image holds afterwards.
enum class Holds {
    nothing,
    built_in,
    pattern,
    longer,
    shorter,
    tiny,
    empty,
    earlier,
    earlier_longer
};

// Differs from both the built-in directory and the pattern, so it shows whether a call has left
// the image alone.
const Bytes earlier_image = Bytes(directory_size, 'e');

// No value means that the file must not exist, which is different from an existing file of no
// bytes.
std::optional<Bytes> contents(Holds holds) {
    switch (holds) {
    case Holds::nothing: return std::nullopt;
    case Holds::built_in: return built_in_file();
    case Holds::pattern: return patterned_file();
    case Holds::longer: return patterned_file(900);
    case Holds::shorter: return patterned_file(719);
    case Holds::tiny: return patterned_file(10);
    case Holds::empty: return Bytes{};
    case Holds::earlier: return earlier_image;
    case Holds::earlier_longer: {
        Bytes file = patterned_file(900);
        // The first 720 bytes are the stored image and the remaining 180 are what the longer file
        // held before.
        std::copy(earlier_image.begin(), earlier_image.end(), file.begin());
        return file;
    }
    }
    return std::nullopt;
}

void expect_file(const testing::TestTerminal& term, Holds holds) {
    const auto& files = term.platform.disk.files;
    const auto expected = contents(holds);
    // Checked first and as an assertion, because at() throws for a name that is not there.
    ASSERT_EQ(files.contains(file_name), expected.has_value());
    if (expected) {
        EXPECT_EQ(files.at(file_name), *expected);
    }
}

// These texts are compared letter for letter with the screen and the exit text, so they have to
// stay exactly as the program shows them.
const std::string created_text = "New Dialing Drectory Created";
const std::string full_text = "Disk Directory Full";
const std::string disk_full_text = "Disk Full While Writing Dialing Directory";
const std::string swap_text = "Disk Swap Error - See User Manual";
const std::string open_text = "Error While Opening Dialing Directory";
const std::string access_text = "Dialing Directory Access Error";

constexpr auto ok = setup::LoadResult::ok;
constexpr auto failed = setup::LoadResult::failed;

// File and image are expected separately because a failed load can leave them different: with a
// full disk no file remains, yet the image is already the built-in one.
struct LoadCase {
    const char* what;
    FileState state;
    setup::LoadResult result;
    std::string message; // empty for none
    Holds file_after;
    Holds image_after;
};
// GoogleTest finds this overload by the type of its argument and prints the name of the case
// instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

using enum Holds;
// A refused file leaves the earlier image in place. When a file has to be created, the image
// becomes the built-in one before the write, so a failure at the write or the close comes too late
// to keep the earlier one, while a failure to create the file does not.
const LoadCase load_cases[] = {
    {"missing file is created",    no_file,            ok,     created_text,   built_in, built_in},
    {"valid file is read",         valid_file,         ok,     "",             pattern,  pattern },
    {"longer file gives its head", long_file,          ok,     "",             longer,   pattern },
    {"short file refused",         short_file,         failed, access_text,    shorter,  earlier },
    {"empty file refused",         empty_file,         failed, access_text,    empty,    earlier },
    {"unreadable file refused",    unreadable_file,    failed, access_text,    pattern,  earlier },
    {"file that will not open",    unopenable_file,    failed, open_text,      pattern,  earlier },
    {"no directory space",         directory_full,     failed, full_text,      nothing,  earlier },
    {"full disk leaves no file",   full_disk,          failed, disk_full_text, nothing,  built_in},
    {"failed close",               failing_close,      failed, swap_text,      built_in, built_in},
    {"disk error on the search",   passing_disk_error, ok,     "",             pattern,  pattern },
    {"lasting disk error",         lasting_disk_error, failed, full_text,      nothing,  earlier },
};

class Load : public ::testing::TestWithParam<LoadCase> {};

// The start-up's load: nothing is installed yet to answer a disk error.
TEST_P(Load, GivesTheResultMessageBeepsFileAndImage) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.platform.disk.set_critical_error_handler(nullptr);
    // A recognisable image, so that a refused load that touches it is caught.
    term.t.dialer.directory = directory_of(earlier_image);
    c.state(term.platform.disk);
    term.t.video.set_cursor(0, 5, 7);
    const std::string status_row = term.row(24);
    const int beeps_before = term.platform.beeps;

    EXPECT_EQ(load_dialing_directory(term.t, 2), c.result);

    EXPECT_EQ(term.platform.beeps - beeps_before, c.message.empty() ? 1 : 2)
        << "one beep for a file read, two around a message";
    // The message starts at column 40 and has 40 columns to the end of the row. The disk full text
    // has 41 characters, so for that case only the exit text is compared.
    if (c.message.empty()) {
        EXPECT_EQ(term.row(24), status_row);
    } else if (c.message.size() < 40) {
        EXPECT_EQ(term.row(24).substr(40, c.message.size()), c.message);
    }
    EXPECT_EQ(term.platform.exit_text, c.result == failed ? c.message + "\n" : "")
        << "a refusal's message is shown again once the user's terminal is back";
    EXPECT_EQ(term.cursor(), (platform::CursorPosition{5, 7})) << "terminal cursor put back";
    expect_file(term, c.file_after);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), *contents(c.image_after));
}

INSTANTIATE_TEST_SUITE_P(DialerDat, Load, ::testing::ValuesIn(load_cases), testing::CaseName{});

// Two beeps and one pause are all the time that passes. The clock is the virtual one, so the sum
// can be compared exactly, for a load that succeeds as well as for one that fails.
TEST(LoadMessages, ArePausedBetweenTheirBeeps) {
    for (const FileState state : {no_file, directory_full}) {
        testing::TestTerminal term;
        state(term.platform.disk);
        const auto start = term.platform.time.now();
        load_dialing_directory(term.t, 2);
        EXPECT_EQ(term.platform.time.now() - start, 2 * core::beep_length + core::short_pause);
    }
}

TEST(LoadPage, IsPageZeroOnlyOnAMonochromeDisplay) {
    const int page_for_adapter[] = {1, 1, 1, 0};
    for (std::uint8_t adapter = 0; adapter < 4; ++adapter) {
        testing::TestTerminal term;
        // Neither 0 nor 1, so the load must have set the page itself. Of the adapter values only
        // 3, the monochrome display, gives page 0.
        term.t.dialer.dialing_page = 7;
        load_dialing_directory(term.t, adapter);
        EXPECT_EQ(term.t.dialer.dialing_page, page_for_adapter[adapter]) << int(adapter);
    }
}

// TestTerminal has the program's own handler installed, as a restart would find it, so the error
// reaches the prompt and the typed r answers it.
TEST(LoadCriticalErrors, AfterARestartGoToThePromptAndARetryReadsTheFile) {
    testing::TestTerminal term;
    valid_file(term.platform.disk);
    term.platform.disk.drive_not_ready = 1;
    term.platform.keys.type("r");
    EXPECT_EQ(load_dialing_directory(term.t, 2), ok);
    EXPECT_EQ(term.platform.disk.critical_errors, 1);
    EXPECT_TRUE(term.platform.keys.keys.empty()) << "the prompt took the answer";
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

TEST(LoadCriticalErrors, AreRetriedWhenTheUserSaysSo) {
    testing::TestTerminal term;
    ScriptedCriticalErrors handler;
    term.platform.disk.set_critical_error_handler(&handler);
    valid_file(term.platform.disk);
    // Two failures, so two questions, and the third attempt reads the file.
    term.platform.disk.drive_not_ready = 2;
    EXPECT_EQ(load_dialing_directory(term.t, 2), ok);
    EXPECT_EQ(handler.asked, 2);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

// The file has 900 bytes and only the first 720 are taken. Unlike the load at start-up, a
// successful read gives no beep. The cursor of page 0 is noted as the terminal's, although page 1
// is the one shown.
TEST(Read, ReplacesTheImageWithTheFileAndShowsTheDialingPageAgain) {
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(earlier_image);
    term.t.video.select_page(1);
    term.t.video.set_cursor(0, 3, 4);
    long_file(term.platform.disk);
    read_dialing_directory(term.t);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.trimmed_row(22, 1), "") << "no prompt";
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(term.t.dialer.saved_terminal_cursor, (platform::CursorPosition{3, 4}));
}

struct ReadRetryCase {
    const char* what;
    FileState state;
    const char* typed; // answers to the prompt, in order
    std::uint8_t then; // an extended key after them, 0 for none
    int prompts;
    Holds image_after;
};
void PrintTo(const ReadRetryCase& c, std::ostream* os) {
    *os << c.what;
}

using namespace platform::scan;

// Count the prompts as failed attempts: with " x" and F1 the first read fails and prompts, space
// and x each try again and prompt again, and F1 gives up, which makes 3. In the last case the
// space meets a drive that is ready, so the second attempt succeeds after a single prompt.
const ReadRetryCase read_retry_cases[] = {
    {"F1 keeps the edits",               no_file,            "",   f1, 1, earlier},
    {"any extended key gives up",        no_file,            "",   up, 1, earlier},
    {"space and a letter try again",     no_file,            " x", f1, 3, earlier},
    {"short file is not read",           short_file,         "",   f1, 1, earlier},
    {"file that will not open",          unopenable_file,    "",   f1, 1, earlier},
    {"file that cannot be read",         unreadable_file,    "",   f1, 1, earlier},
    {"space after a passing disk error", passing_disk_error, " ",  0,  1, pattern},
};

class ReadRetry : public ::testing::TestWithParam<ReadRetryCase> {};

TEST_P(ReadRetry, PromptsOnRow22UntilReadOrCancelled) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(earlier_image);
    term.t.video.select_page(1);
    c.state(term.platform.disk);
    term.platform.keys.type(c.typed);
    // Queued after the typed characters, so it answers the last prompt. In a case with 0 the read
    // has to end by succeeding.
    if (c.then != 0) term.platform.keys.press(c.then);

    read_dialing_directory(term.t);

    EXPECT_EQ(term.platform.beeps, c.prompts) << "one beep for each prompt";
    EXPECT_TRUE(term.platform.keys.keys.empty()) << "every answer was read";
    // The prompt stays on the row after the call, whether the read was cancelled or worked in the
    // end.
    EXPECT_EQ(term.trimmed_row(22, 1), "Can't find DIALER.DAT. F1 to cancel, space to try again.");
    EXPECT_EQ(term.cell(22, 0, 1).attribute, 0x07);
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), *contents(c.image_after));
}

INSTANTIATE_TEST_SUITE_P(DialerDat, ReadRetry, ::testing::ValuesIn(read_retry_cases),
                         testing::CaseName{});

struct StoreCase {
    const char* what;
    FileState state;
    transfer::WriteOutcome result;
    Holds file_after;
};
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.what;
}

using enum transfer::WriteOutcome;
// An existing file is written from its start and not cut: a 900-byte file keeps its last 180 bytes
// and a 10-byte one grows to 720. When the disk is full, a file made for this store is removed but
// an old one keeps its contents. After a failed close the bytes are on the disk, yet the outcome
// still reports the failure.
const StoreCase store_cases[] = {
    {"missing file is created",          no_file,             written,            earlier       },
    {"existing file is rewritten",       valid_file,          written,            earlier       },
    {"longer file keeps what follows",   long_file,           written,            earlier_longer},
    {"shorter file grows to the record", tiny_file,           written,            earlier       },
    {"nowhere to write",                 nowhere_to_write,    no_directory_space, nothing       },
    {"full disk leaves no new file",     full_disk,           disk_full,          nothing       },
    {"full disk keeps an old file",      tiny_file_full_disk, disk_full,          tiny          },
    {"failed close",                     failing_close,       close_failed,       earlier       },
};

class Store : public ::testing::TestWithParam<StoreCase> {};

// The image and the page shown must be the same after every outcome, so a user whose store failed
// still has the edits and can try again.
TEST_P(Store, WritesTheImageAsItIsOrSaysWhyNot) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(earlier_image);
    term.t.video.select_page(1);
    term.t.video.set_cursor(0, 3, 4);
    c.state(term.platform.disk);

    EXPECT_EQ(store_dialing_directory(term.t), c.result);

    expect_file(term, c.file_after);
    EXPECT_EQ(term.t.video.visible_page(), 1);
    EXPECT_EQ(term.t.dialer.saved_terminal_cursor, (platform::CursorPosition{3, 4}));
    EXPECT_EQ(image_bytes(term.t.dialer.directory), earlier_image) << "the image stays";
}

INSTANTIATE_TEST_SUITE_P(DialerDat, Store, ::testing::ValuesIn(store_cases), testing::CaseName{});

TEST(StoreThenLoad, GivesBackTheStoredImage) {
    testing::TestTerminal term;
    term.t.dialer.directory = directory_of(patterned_file());
    store_dialing_directory(term.t);
    // Overwrites the image between the two calls, so the pattern can only come back from the file.
    term.t.dialer.directory = built_in_directory();
    EXPECT_EQ(load_dialing_directory(term.t, 2), setup::LoadResult::ok);
    EXPECT_EQ(image_bytes(term.t.dialer.directory), patterned_file());
}

} // namespace
} // namespace nelmo::dialer
