/*
 * Checks how the settings record travels between memory and C:\PARAMS.DAT on a simulated disk,
 * through load_user_memory at start-up and store_user_memory and recall_user_memory from SET UP.
 * Files are built as byte images of a record, put on the disk before the call and compared byte
 * for byte afterwards, so a partial write or a wiped file shows up. Loading derives further state
 * from the record it reads, while recalling takes the bytes as they are. The load tests use a
 * terminal that has not been started; the others use a complete one showing page 1.
 */
#include "core/control_flow.hpp"
#include "core/settings_record.hpp"
#include "core/terminal.hpp"
#include "platform/scan_codes.hpp"
#include "platform/virtual/virtual_platform.hpp"
#include "setup/user_memory.hpp"
#include "terminal/startup.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nelmo::setup {
namespace {

namespace scan = platform::scan;

using Bytes = std::vector<std::uint8_t>;

// A vector lets an image be put on the simulated disk, lengthened, shortened or patched, and
// compared as a whole.
Bytes image_of(const core::SettingsRecord& record) {
    const auto image = core::settings_image(record);
    return Bytes(image.begin(), image.end());
}

Bytes built_in_file() {
    auto record = core::built_in_settings();
    core::designate_ground_table(record);
    return image_of(record);
}

// A file another run of the program stored: light screen, two stop bits, 9600 8N, COM2, UK.
Bytes customised_file() {
    auto record = core::built_in_settings();
    record.screen_light = 1;
    record.two_stop_bits = 1;
    record.com_port = 1;
    record.uk_charset = 1;
    // Leaves the stop-bit flag 0x04 clear although two_stop_bits is 1. The mismatch is deliberate:
    // loading has to turn 0xE3 into 0xE7, and recalling has to keep 0xE3.
    record.line_parameters = 0xE3;
    // A reference that differs from core::ground_table_word, so a load that took it from the file
    // would be noticed.
    record.ground_table_ref = {0x12, 0x34};
    return image_of(record);
}

// A terminal before start-up has read anything: the record is the built-in one.
struct Unstarted {
    // Declared before t, which is constructed from it; members are initialised in order of
    // declaration.
    platform::VirtualPlatform platform;
    core::Terminal t{platform};
    Unstarted() { terminal::note_dos_states(t); }

    // Reads page 0 from column 40 on and cuts the trailing spaces. On a blank row find_last_not_of
    // returns npos, and npos + 1 wraps to 0, so the whole text is erased and the result is empty.
    std::string message(int row) const {
        std::string text = platform::row_text(t.video, 0, row).substr(40);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // Tells a missing file (nullopt) from an empty one (a vector of size 0), which the load cases
    // treat differently.
    std::optional<Bytes> params() const {
        const auto found = platform.disk.files.find(R"(C:\PARAMS.DAT)");
        if (found == platform.disk.files.end()) return std::nullopt;
        return found->second;
    }
};

struct LoadCase {
    const char* what;
    // Contents of PARAMS.DAT before the call; nullopt means that there is no such file.
    std::optional<Bytes> file;
    // Run on the simulated disk just before the call, to switch on a fault or limit the free
    // space.
    std::function<void(platform::VirtualFiles&)> disk;
    LoadResult result;
    std::string message;
    int beeps;
    std::optional<Bytes> file_after; // nullopt: no PARAMS.DAT left
    int message_row = 24;            // a text that fills row 24 to its end scrolls the page
};

// The version byte is at offset 0xA0 of the image. The parameter is a copy, so the caller's image
// is not altered.
Bytes with_version(Bytes b, std::uint8_t v) {
    b[0xA0] = v;
    return b;
}

Bytes truncated(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// Five bytes beyond the record, to see that a longer file is accepted and keeps its tail.
Bytes extended(Bytes b) {
    b.insert(b.end(), {'e', 'x', 't', 'r', 'a'});
    return b;
}

// What the program writes when it finds no file: the built-in record, with 0x85 and 0x0D at
// offsets 0xA1 and 0xA2.
Bytes new_file() {
    auto b = image_of(core::built_in_settings());
    b[0xA1] = 0x85;
    b[0xA2] = 0x0D;
    return b;
}

// The tests call the disk function without checking it, and an empty std::function would throw, so
// cases without a fault need this one.
const auto no_change = [](platform::VirtualFiles&) {};

// A plain load is silent on the screen and beeps once; a case with a message beeps twice, even
// when it ends in ok because the file was created. A file that exists but cannot be used must be
// left exactly as it was and not be replaced by a new one. Creation that runs out of disk space
// leaves no file, whereas a failed close leaves the complete new file and still counts as failed.
// In the last case a drive that is not ready must not be mistaken for a missing file.
const LoadCase load_cases[] = {
    {"missing file is created",                  std::nullopt,                   no_change, LoadResult::ok,
     "New USER MEMORY File Created",                                                                                                                                 2,                                                                                     new_file()},
    {"valid file loads with one beep",           customised_file(),              no_change, LoadResult::ok, "",                                                      1,
     customised_file()},
    {"longer file loads its first record",       extended(customised_file()),    no_change, LoadResult::ok,
     "",                                                                                                                                                             1,                                                                                     extended(customised_file())},
    {"old version still loads",                  with_version(customised_file(), 0x65),     no_change,      LoadResult::ok,
     "",                                                                                                                                                                                                                                                    1,with_version(customised_file(), 0x65)},
    {"short file",                                     truncated(customised_file(),                                                                   182),                                                                 no_change,                LoadResult::failed,
     "USER MEMORY File Access Error",             2,truncated(customised_file(), 182)},
    {"empty file",                                         Bytes{},                                            no_change,                                                 LoadResult::failed,                                                               "USER MEMORY File Access Error",                                                                                                           2,
     Bytes{}                                                                                                     },
    {"unreadable file",           customised_file(),                                        [](auto& d) { d.fail_read = true; },                                                                               LoadResult::failed,
     "USER MEMORY File Access Error",                                                                                                                                    2,                                                                                                                                                                                              customised_file()},
    {"file that cannot be opened",            customised_file(),                                         [](auto& d) { d.fail_open = true; },
     LoadResult::failed,                                               "Error While Opening USER MEMORY File",2,customised_file()},
    {"directory full",    std::nullopt,                                 [](auto& d) { d.fail_create = true; },                         LoadResult::failed,
     "Disk Directory Full",                                                                                          2,                                                                                                                                                                                                                                                                                                                                                             std::nullopt                                                                                                                                                                                                                                                                                      },
    {"disk full leaves no partial file",                      std::nullopt,
     [](auto& d) { d.drives['C'].free_bytes = 100; },                                                LoadResult::failed,
     "Disk Full While Writing USER MEMORY File",2,std::nullopt,23},
    {"close fails", std::nullopt,                              [](auto& d) { d.fail_close = true; },                           LoadResult::failed,
     "Disk Swap Error - See User Manual",                                                                                                    2,                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           new_file()                                                                                                                                                                                                                                                                      },
    {"failed search does not wipe the file",                        customised_file(),
     [](auto& d) { d.drive_not_ready = 1; },                                                LoadResult::ok,                                                    "",        1,customised_file()},
};

struct LoadUserMemory : ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadUserMemory, GivesTheMessageAndResultOfEachStateOfTheFile) {
    const auto& c = GetParam();
    Unstarted u;
    if (c.file) u.platform.disk.files[R"(C:\PARAMS.DAT)"] = *c.file;
    c.disk(u.platform.disk);
    // Row 5, column 7 is an arbitrary place away from the corner, so a cursor not put back after
    // the message is noticed.
    u.t.video.set_cursor(0, 5, 7);
    const auto before = image_of(u.t.settings);

    // The second argument decides the SET UP page: 2 gives page 1, 3 gives page 0.
    const LoadResult result = load_user_memory(u.t, 2);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(u.message(c.message_row), c.message);
    EXPECT_EQ(u.platform.beeps, c.beeps);
    // Comparing the optionals covers both the contents of the file and whether there is one.
    EXPECT_EQ(u.params(), c.file_after);
    EXPECT_EQ(u.t.video.get_cursor(0), (platform::CursorPosition{5, 7})) << "cursor back";
    EXPECT_EQ(u.platform.disk.open_count(), 0) << "no file left open";
    // A failed load may not leave a half-read record behind, so the whole image is compared with
    // the one taken before the call. The message must be in the exit text as well as on the
    // screen.
    if (result == LoadResult::failed) {
        EXPECT_EQ(image_of(u.t.settings), before) << "record unchanged";
        EXPECT_NE(u.platform.exit_text.find(c.message), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(States, LoadUserMemory, ::testing::ValuesIn(load_cases),
                         testing::CaseName{});

// A plain TEST with the suite name of the parameterised tests above. The two do not clash, because
// gtest puts the prefix "States/" before the name of the instantiated suite.
TEST(LoadUserMemory, AppliesTheStartUpAdjustmentsToALoadedRecord) {
    Unstarted u;
    u.platform.disk.files[R"(C:\PARAMS.DAT)"] = customised_file();
    ASSERT_EQ(load_user_memory(u.t, 2), LoadResult::ok);
    const auto& s = u.t.settings;
    // 0xE3 from the file with the flag 0x04 added gives 0xE7.
    EXPECT_EQ(s.line_parameters, 0xE7) << "stop-bit flag follows two_stop_bits";
    EXPECT_EQ(s.screen_light, 1);
    EXPECT_EQ(u.t.emulator.g0_set, emulation::uk_set);
    EXPECT_EQ(u.t.emulator.g1_set, emulation::uk_set);
    // com_port counts from 0, so the stored 1 is shown as the digit 2.
    EXPECT_EQ(u.t.setup.com_port_digit, '2');
    EXPECT_EQ(s.ground_table_ref, core::ground_table_word) << "file's reference is not used";
    EXPECT_EQ(u.t.setup.setup_page, 1);
}

TEST(LoadUserMemory, NewFileLeavesTheBuiltInSettingsWithOneStopBit) {
    Unstarted u;
    ASSERT_EQ(load_user_memory(u.t, 2), LoadResult::ok);
    // 300, 7N with the flag 0x04 clear, which agrees with two_stop_bits being 0 in the built-in
    // record.
    EXPECT_EQ(u.t.settings.line_parameters, 0x42);
    ASSERT_EQ(u.params()->size(), core::settings_size);
}

// The same call as in the other tests but with 3 as the second argument, on a disk without a file.
TEST(LoadUserMemory, MonochromeDisplayPutsSetUpOnPageZero) {
    Unstarted u;
    ASSERT_EQ(load_user_memory(u.t, 3), LoadResult::ok);
    EXPECT_EQ(u.t.setup.setup_page, 0);
}

struct StoreCase {
    const char* what;
    std::optional<Bytes> file;
    std::function<void(platform::VirtualFiles&)> disk;
    transfer::WriteOutcome result;
    std::optional<Bytes> file_after; // nullopt: the stored record; empty optional file: none
    // Whether PARAMS.DAT exists after the call; if it does, its contents are compared as well.
    bool file_left = true;
};

struct StoreUserMemory : ::testing::TestWithParam<StoreCase> {};

// An existing file is written over from its start and not cut to the new length. A new file that
// does not fit is removed again, while a failed close leaves the fully written file and is only
// reported in the result.
const StoreCase store_cases[] = {
    {"new file",                          std::nullopt,              no_change,    transfer::WriteOutcome::written,                                                  std::nullopt},
    {"over an existing file",             built_in_file(),           no_change,    transfer::WriteOutcome::written,
     std::nullopt                                                                                                                                                                },
    {"over a longer file keeps its tail", extended(built_in_file()), no_change,
     transfer::WriteOutcome::written,                                                                                                                                std::nullopt},
    {"no directory space",                std::nullopt,
     [](auto& d) {
         // Both faults are needed to leave the store without a file: opening must not give one,
         // and neither must creating.
         d.fail_open = true;
         d.fail_create = true;
     },                                                                            transfer::WriteOutcome::no_directory_space,                                       std::nullopt, false},
    {"disk full for a new file",                                   std::nullopt,                                   [](auto& d) { d.drives['C'].free_bytes = 10; },
     transfer::WriteOutcome::disk_full, std::nullopt,                                                                                                                                            false},
    {"close fails",                              built_in_file(),                                                       [](auto& d) { d.fail_close = true; },
     transfer::WriteOutcome::close_failed,                                                                                           std::nullopt},
};

TEST_P(StoreUserMemory, WritesTheLiveRecordOrSaysWhyNot) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    auto& s = term.t.settings;
    // These changes make the live record differ from the built-in one, so a store that wrote the
    // defaults or left the old file in place would fail the comparison.
    s.ansi_mode = 0;
    s.mode_code = 2;
    s.answerback_text[0] = 'X';
    // Cleared so that the reference in the live record cannot be what supplies 0x85 and 0x0D in
    // the expected file.
    s.ground_table_ref = {0, 0};
    if (c.file) term.platform.disk.files[R"(C:\PARAMS.DAT)"] = *c.file;
    c.disk(term.platform.disk);
    // Page 1 is shown before the call, as it is in SET UP, so that its return can be checked
    // afterwards.
    term.t.video.select_page(1);

    EXPECT_EQ(store_user_memory(term.t), c.result);

    EXPECT_EQ(term.t.video.visible_page(), 1) << "SET UP page shown again";
    const auto found = term.platform.disk.files.find(R"(C:\PARAMS.DAT)");
    // Has to be an ASSERT: found is dereferenced below and would be the end iterator if the file
    // were missing.
    ASSERT_EQ(found != term.platform.disk.files.end(), c.file_left);
    if (!c.file_left) return;
    // The image is taken after the store, so anything the call changed in the live record is part
    // of the expectation.
    Bytes expected = image_of(s);
    expected[0xA1] = 0x85;
    expected[0xA2] = 0x0D;
    // Bytes of the old file beyond settings_size must survive; with extended(built_in_file())
    // these are the five letters "extra".
    if (c.file && c.file->size() > core::settings_size) {
        expected.insert(expected.end(), c.file->begin() + core::settings_size, c.file->end());
    }
    EXPECT_EQ(found->second, expected);
}

INSTANTIATE_TEST_SUITE_P(States, StoreUserMemory, ::testing::ValuesIn(store_cases),
                         testing::CaseName{});

// A started terminal with the SET UP page shown, the state in which a recall is asked for. The
// prompt comes on row 22 of that page.
struct Recall : ::testing::Test {
    testing::TestTerminal term;
    void SetUp() override { term.t.video.select_page(1); }
    std::string prompt_row() const { return term.trimmed_row(22, 1); }
};

// The counterpart of the start-up load: with the same 0xE3 and two_stop_bits of 1, a load gives
// 0xE7 but a recall leaves 0xE3. The old version byte 0x65 goes into the live record too.
TEST_F(Recall, ReadsTheFileOverTheRecordWithoutAdjustments) {
    auto record = core::built_in_settings();
    record.ansi_mode = 0;
    record.line_parameters = 0xE3;
    record.two_stop_bits = 1;
    record.version = 0x65;
    term.platform.disk.files[R"(C:\PARAMS.DAT)"] = image_of(record);
    recall_user_memory(term.t);
    EXPECT_EQ(term.t.settings.ansi_mode, 0);
    EXPECT_EQ(term.t.settings.line_parameters, 0xE3) << "stop-bit flag not derived";
    EXPECT_EQ(term.t.settings.version, 0x65) << "version not checked";
    EXPECT_EQ(term.platform.beeps, 0);
    EXPECT_EQ(term.t.video.visible_page(), 1);
}

TEST_F(Recall, MissingFileAsksAndF1LeavesTheRecordAsItWas) {
    const auto before = image_of(term.t.settings);
    // Queued before the call, because recall_user_memory does not return until the prompt has been
    // answered.
    term.platform.keys.press(scan::f1);
    recall_user_memory(term.t);
    EXPECT_EQ(prompt_row(), "Can't find PARAMS.DAT. F1 to cancel, space to try again.");
    EXPECT_EQ(term.cell(22, 0, 1).attribute, 0x07);
    // Cancelling must not touch the record, so the whole image is compared and not just a few
    // fields.
    EXPECT_EQ(image_of(term.t.settings), before);
    EXPECT_EQ(term.platform.beeps, 1);
    EXPECT_EQ(term.t.video.visible_page(), 1);
}

TEST_F(Recall, SpaceTriesAgainUntilTheFileIsBack) {
    auto record = core::built_in_settings();
    record.local_echo = 1;
    // The trace has three tries. The short file fails and brings the first prompt, the queued
    // space repeats the failure and brings the second, and the space typed by on_starved finds the
    // whole file. Two prompts make two beeps.
    term.platform.disk.files[R"(C:\PARAMS.DAT)"] = Bytes(10, 0); // short: the read fails
    term.platform.keys.type(" ");
    // While the second prompt waits, the user puts the file back and presses space.
    term.platform.on_starved = [&] {
        term.platform.disk.files[R"(C:\PARAMS.DAT)"] = image_of(record);
        term.platform.keys.type(" ");
    };
    recall_user_memory(term.t);
    EXPECT_EQ(term.platform.beeps, 2) << "one beep per prompt";
    EXPECT_EQ(term.t.settings.local_echo, 1);
    // The two failed reads have to close the file as well as the successful one.
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

TEST_F(Recall, CtrlCAtThePromptEndsTheProgram) {
    term.platform.keys.type("\003");
    // The program ends by an exception thrown out of the prompt, so the recall never returns to
    // SET UP.
    EXPECT_THROW(recall_user_memory(term.t), core::ProgramEnd);
    // SetUp had selected page 1, so this shows that the normal page is brought back before the
    // program ends.
    EXPECT_EQ(term.t.video.visible_page(), 0);
}

} // namespace
} // namespace nelmo::setup
