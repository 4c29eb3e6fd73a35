/*
 * Runs PosixFiles against real files in two styles, DOS file control blocks and paths with
 * handles, and checks the drives, current directories, settings directory and errors behind them.
 * The fixture makes a temporary directory the process's current one, which is where C: and names
 * without a drive lead at first. Control blocks number drives from 1, with 0 for the default;
 * select_drive and current_drive count from 0 for A:. The current directory belongs to the whole
 * process, so tests on the fixture cannot share a process in parallel.
 */
#include "platform/posix/files/posix_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;

// Drive 0 is the default drive, 2 is B:, 3 is C:. The name and extension must fit their fields, as
// the copies take whatever length they are given.
FileControlBlock fcb_for(std::string_view name, std::string_view extension, int drive = 0) {
    FileControlBlock fcb;
    fcb.drive = static_cast<std::uint8_t>(drive);
    std::copy(name.begin(), name.end(), fcb.name.begin());
    std::copy(extension.begin(), extension.end(), fcb.extension.begin());
    return fcb;
}

// A file that cannot be opened reads as empty too, so an empty result does not show that the file
// exists.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Files : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelmo-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "other");
        saved = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // Leaves the directory before removing it; otherwise the process would stand in a deleted
        // directory and the next SetUp could not read the current path.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    fs::path dir;
    fs::path saved;
    PosixFiles files;
};

TEST_F(Files, CreateWriteCloseThenReadBack) {
    auto fcb = fcb_for("PARAMS", "DAT");
    ASSERT_TRUE(files.create_file(fcb));
    fcb.record_size = 4;
    const std::array<std::uint8_t, 4> first{'a', 'b', 'c', 'd'};
    const std::array<std::uint8_t, 4> second{'e', 'f', 'g', 'h'};
    EXPECT_EQ(files.write_record(fcb, first), record_written);
    EXPECT_EQ(files.write_record(fcb, second), record_written);
    EXPECT_TRUE(files.close_file(fcb));
    EXPECT_EQ(contents(dir / "PARAMS.DAT"), "abcdefgh");

    auto reader = fcb_for("PARAMS", "DAT");
    ASSERT_TRUE(files.open_file(reader));
    reader.record_size = 4;
    std::array<std::uint8_t, 4> record{};
    // Record 1 of 4 bytes starts at byte 4, so this reads efgh. The read moves on to record 2, at
    // byte 8, where the file ends.
    reader.current_record = 1;
    EXPECT_EQ(files.read_record(reader, record), record_read);
    EXPECT_EQ(record, second);
    EXPECT_EQ(files.read_record(reader, record), record_end_of_file);
    EXPECT_TRUE(files.close_file(reader));
}

TEST_F(Files, PartialLastRecordIsFilledWithNul) {
    std::ofstream(dir / "SHORT.TXT") << "xyz";
    auto fcb = fcb_for("SHORT", "TXT");
    ASSERT_TRUE(files.open_file(fcb));
    std::array<std::uint8_t, 8> record;
    // The filler shows that the zeros after xyz are written by the read.
    record.fill(0x55);
    EXPECT_EQ(files.read_record(fcb, record), record_partial);
    EXPECT_EQ(record, (std::array<std::uint8_t, 8>{'x', 'y', 'z', 0, 0, 0, 0, 0}));
    EXPECT_EQ(fcb.current_record, 1);
    files.close_file(fcb);
}

TEST_F(Files, AFileInAnotherCaseIsUsed) {
    std::ofstream(dir / "dialer.dat") << "old";
    EXPECT_TRUE(files.find_file(fcb_for("DIALER", "DAT")));
    auto fcb = fcb_for("DIALER", "DAT");
    // The control block create takes over the file found under the other case and empties it,
    // where the path create further down refuses an existing file.
    ASSERT_TRUE(files.create_file(fcb));
    files.close_file(fcb);
    EXPECT_FALSE(fs::exists(dir / "DIALER.DAT"));
    EXPECT_EQ(contents(dir / "dialer.dat"), "");
}

TEST_F(Files, NewFilesGetUpperCaseNames) {
    auto fcb = fcb_for("capture", "txt");
    ASSERT_TRUE(files.create_file(fcb));
    files.close_file(fcb);
    EXPECT_TRUE(fs::exists(dir / "CAPTURE.TXT"));
}

TEST_F(Files, DriveLetters) {
    std::ofstream(dir / "other" / "NOTE.TXT") << "n";
    EXPECT_FALSE(files.find_file(fcb_for("NOTE", "TXT", 2))); // B: is not mapped
    files.map_drive('b', (dir / "other").string());
    EXPECT_TRUE(files.find_file(fcb_for("NOTE", "TXT", 2)));
    EXPECT_FALSE(files.find_file(fcb_for("NOTE", "TXT", 0)));
    std::ofstream(dir / "HERE.TXT") << "h";
    EXPECT_TRUE(files.find_file(fcb_for("HERE", "TXT", 3))); // C: is the current directory
}

TEST_F(Files, MissingFilesFailAndDeleteRemoves) {
    auto fcb = fcb_for("NONE", "DAT");
    EXPECT_FALSE(files.find_file(fcb));
    EXPECT_FALSE(files.open_file(fcb));
    EXPECT_FALSE(files.delete_file(fcb));
    std::ofstream(dir / "GONE.DAT") << "g";
    EXPECT_TRUE(files.delete_file(fcb_for("GONE", "DAT")));
    EXPECT_FALSE(fs::exists(dir / "GONE.DAT"));
}

TEST_F(Files, AFullDeviceReportsDiskFull) {
    // /dev/full is a Linux device that opens but fails a write with ENOSPC. D: is drive 4, and
    // FULL finds the device by its lower-case name.
    files.map_drive('D', "/dev");
    auto fcb = fcb_for("FULL", "", 4);
    ASSERT_TRUE(files.open_file(fcb));
    const std::array<std::uint8_t, 4> record{1, 2, 3, 4};
    EXPECT_EQ(files.write_record(fcb, record), record_disk_full);
    files.close_file(fcb);
}

std::string read_all(PosixFiles& files, FileHandle& handle, std::vector<std::size_t>& counts) {
    std::string text;
    std::array<std::uint8_t, 4> record{};
    for (;;) {
        const auto got = files.read_record(handle, record);
        // 99 stands for a failed read; a real count is at most 4.
        counts.push_back(got.value_or(99));
        if (!got || *got == 0) return text;
        text.append(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(*got));
    }
}

TEST_F(Files, PathsAndHandlesWriteAndReadBackInRecords) {
    // The step through other and back by .. ends where it began, so the file lands in the current
    // directory of C:.
    const auto created = files.create_file(R"(c:other\..\Report.txt)");
    ASSERT_TRUE(created);
    auto writer = *created;
    const std::array<std::uint8_t, 4> record{'a', 'b', 'c', 'd'};
    EXPECT_TRUE(files.write_record(writer, record));
    // The short record is written as it is, without filling: 4 and 2 bytes make the 6 that are
    // read back as 4, 2 and 0.
    EXPECT_TRUE(files.write_record(writer, std::span(record).first(2)));
    EXPECT_TRUE(files.close_file(writer));
    EXPECT_EQ(contents(dir / "Report.txt"), "abcdab") << "the name as typed, case kept";
    EXPECT_TRUE(files.find_file((dir / "Report.txt").string()));

    auto reader = files.open_file("Report.txt");
    ASSERT_TRUE(reader);
    std::vector<std::size_t> counts;
    EXPECT_EQ(read_all(files, *reader, counts), "abcdab");
    EXPECT_EQ(counts, (std::vector<std::size_t>{4, 2, 0}));
    EXPECT_TRUE(files.close_file(*reader));
    EXPECT_FALSE(reader->is_open());
}

TEST_F(Files, RecordsWaitingReachTheFileWhenTheTerminalGoesIdle) {
    auto handle = files.create_file("LIVE.TXT");
    ASSERT_TRUE(handle);
    const std::array<std::uint8_t, 4> record{'l', 'i', 'v', 'e'};
    EXPECT_TRUE(files.write_record(*handle, record));
    EXPECT_EQ(contents(dir / "LIVE.TXT"), "") << "a record waits for the next";
    files.write_pending();
    EXPECT_EQ(contents(dir / "LIVE.TXT"), "live");
    EXPECT_TRUE(files.write_record(*handle, record));
    // Closing writes out the waiting record as write_pending does, so nothing is lost without an
    // idle moment.
    EXPECT_TRUE(files.close_file(*handle));
    EXPECT_EQ(contents(dir / "LIVE.TXT"), "livelive");
}

TEST_F(Files, DirectoriesAndDevicesAreNoTransferFiles) {
    EXPECT_FALSE(files.find_file("other"));
    EXPECT_FALSE(files.open_file("other"));
    EXPECT_FALSE(files.create_file("other"));
    EXPECT_FALSE(files.create_file("/dev/null"));
    // The path calls refuse a device even where it could be read, unlike the control block open
    // that takes /dev/full above.
    EXPECT_FALSE(files.open_file("/dev/zero"));
    EXPECT_FALSE(files.create_file("missing/dir/FILE.TXT"));
    EXPECT_FALSE(files.delete_file("NONE.TXT"));
    EXPECT_FALSE(files.create_file("q:FILE.TXT")) << "a drive that is not mapped";
    std::ofstream(dir / "KEPT.TXT") << "k";
    EXPECT_FALSE(files.create_file("KEPT.TXT")) << "an existing file is not replaced";
    EXPECT_EQ(contents(dir / "KEPT.TXT"), "k");
}

struct NotCreatedCase {
    const char* what;
    std::string path;
    std::string reason;
};

class NotCreated : public Files, public ::testing::WithParamInterface<NotCreatedCase> {};

// A name taken by a FIFO, a device or a directory is told by what holds it, not as an existing
// file.
TEST_P(NotCreated, TellsWhy) {
    const auto& c = GetParam();
    // Made for each case, though one alone names it. Opening a FIFO just for writing normally
    // waits for a reader, so a create that went that far could hang the test.
    ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
    EXPECT_FALSE(files.create_file(c.path)) << c.what;
    EXPECT_EQ(files.failure_reason(), c.reason) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, NotCreated,
                         ::testing::ValuesIn(std::vector<NotCreatedCase>{
                             {"a FIFO",              "PIPE",      "A FIFO, not a regular file"  },
                             {"a device",            "/dev/full", "A device, not a regular file"},
                             {"a directory",         "other",     "Is a directory"              },
                             {"a missing directory", "none/FILE", "No such file or directory"   },
}));

TEST_F(Files, CurrentDirectoryOfDriveCIsTheProcesses) {
    // 2 is C: here, counting from 0. free_space below counts as control blocks do: 0 is the
    // default drive, 2 is B:, 3 is C:.
    EXPECT_EQ(files.current_drive(), 2);
    // The directory is given DOS style, without the leading separator and with backslashes: /tmp/x
    // becomes tmp\x.
    std::string below = dir.string().substr(1);
    std::replace(below.begin(), below.end(), '/', '\\');
    EXPECT_EQ(files.current_directory(), below);
    EXPECT_TRUE(files.change_directory(R"(c:other)"));
    EXPECT_EQ(fs::current_path(), dir / "other");
    EXPECT_TRUE(files.change_directory(".."));
    EXPECT_FALSE(files.change_directory("nowhere"));
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_TRUE(files.free_space(0));
    EXPECT_TRUE(files.free_space(3));
    EXPECT_FALSE(files.free_space(2)) << "B: is not mapped";
}

TEST_F(Files, AMappedDriveKeepsItsOwnDirectoryBelowItsRoot) {
    fs::create_directories(dir / "other" / "deep");
    std::ofstream(dir / "other" / "deep" / "NOTE.TXT") << "n";
    files.map_drive('b', (dir / "other").string());
    files.select_drive(25);
    EXPECT_EQ(files.current_drive(), 2) << "Z: is not there";
    // Sets the directory that B: remembers, which is kept apart from the process's current
    // directory that C: follows.
    EXPECT_TRUE(files.change_directory(R"(b:\deep)"));
    EXPECT_EQ(files.current_drive(), 2) << "a directory change selects no drive";
    EXPECT_EQ(fs::current_path(), dir);
    files.select_drive(1);
    EXPECT_EQ(files.current_drive(), 1);
    EXPECT_EQ(files.current_directory(), "deep");
    EXPECT_TRUE(files.find_file("NOTE.TXT"));
    // B: stands one level below its root and three are climbed: the change still succeeds and
    // stops at the root.
    EXPECT_TRUE(files.change_directory(R"(..\..\..)"));
    EXPECT_EQ(files.current_directory(), "") << "never above the drive's root";
    EXPECT_TRUE(files.find_file("deep/NOTE.TXT"));
    EXPECT_TRUE(files.find_file(R"(c:other\deep\NOTE.TXT)")) << "C: still at the process's";
    // Drive 0 now means B:, at its root, while NOTE.TXT lies in deep; the same block finds it once
    // B: is in deep.
    auto fcb = fcb_for("NOTE", "TXT");
    EXPECT_FALSE(files.find_file(fcb)) << "FCBs name the current directory of the default drive";
    EXPECT_TRUE(files.change_directory("deep"));
    EXPECT_TRUE(files.find_file(fcb));
}

// The exit path leaves a critical error as an exception; the file it was reading is closed
// on the way, as its owner never gets to close it.
struct EndingCriticalErrors final : CriticalErrorHandler {
    struct Ended {};
    int calls = 0;
    // Leaves by the exception, so no answer goes back to the call that met the error.
    CriticalAnswer critical_error(std::uint8_t) override {
        ++calls;
        throw Ended{};
    }
};

// On Linux /proc/self/fd has an entry for each descriptor the process has open.
bool descriptor_open(int fd) {
    return fs::exists("/proc/self/fd/" + std::to_string(fd));
}

TEST(FileErrors, AnEndingCriticalErrorLeavesNothingOpen) {
    // Reading the process's memory at address 0 fails with EIO: a hardware error.
    PosixFiles files;
    EndingCriticalErrors handler;
    files.set_critical_error_handler(&handler);
    files.map_drive('P', "/proc/self");
    // P: is drive 16, and MEM finds /proc/self/mem in its lower case.
    auto fcb = fcb_for("MEM", "", 16);
    ASSERT_TRUE(files.open_file(fcb));
    // Copied before the read, because the failure sets fcb.handle to -1 and the number would be
    // lost.
    const int fd = fcb.handle;
    std::array<std::uint8_t, 128> record{};
    EXPECT_THROW(files.read_record(fcb, record), EndingCriticalErrors::Ended);
    EXPECT_EQ(handler.calls, 1);
    EXPECT_FALSE(descriptor_open(fd));
    EXPECT_EQ(fcb.handle, -1);
}

// --settings DIR: the settings files are found and created in DIR, whatever the current
// directory is or becomes.
TEST_F(Files, SettingsDirectoryIsCreatedAndHoldsTheNewSettingsFile) {
    // Neither config nor nelmo is there yet, so both levels are made. An empty text means success.
    ASSERT_EQ(files.use_settings_directory("config/nelmo"), "");
    EXPECT_TRUE(fs::is_directory(dir / "config" / "nelmo"));
    auto fcb = fcb_for("PARAMS", "DAT");
    ASSERT_TRUE(files.create_file(fcb));
    EXPECT_TRUE(files.close_file(fcb));
    EXPECT_TRUE(fs::exists(dir / "config" / "nelmo" / "PARAMS.DAT"));
    EXPECT_FALSE(fs::exists(dir / "PARAMS.DAT"));
}

TEST_F(Files, SettingsDirectoryStaysWhereItWasWhenTheCurrentDirectoryChanges) {
    // A relative directory is fixed at this call; were it resolved at each lookup, the move to
    // other below would lose it.
    ASSERT_EQ(files.use_settings_directory("kept"), "");
    std::ofstream(dir / "kept" / "params.dat") << "old";
    fs::current_path(dir / "other");
    EXPECT_TRUE(files.find_file(fcb_for("PARAMS", "DAT"))) << "found in its other case, there";
}

TEST_F(Files, SettingsDirectoryThatCannotBeMadeIsRefusedWithItsReason) {
    // A regular file in the middle of the path makes the directory impossible, whoever runs the
    // test.
    std::ofstream(dir / "file") << "x";
    const std::string error = files.use_settings_directory((dir / "file" / "nelmo").string());
    EXPECT_NE(error.find("cannot use the settings directory"), std::string::npos) << error;
    EXPECT_NE(error.find("file/nelmo"), std::string::npos) << error;
}

TEST(FileErrors, HardwareErrorsGoToTheCriticalErrorHandler) {
    // These mean that the device itself fails or is missing; ENOENT, EACCES and EISDIR below are
    // refusals in which the device has no part.
    for (const int e : {EIO, ENXIO, ENODEV, ENOMEDIUM}) {
        EXPECT_EQ(classify_errno(e), FileError::hardware) << e;
    }
    EXPECT_EQ(classify_errno(ENOSPC), FileError::disk_full);
    for (const int e : {ENOENT, EACCES, EISDIR})
        EXPECT_EQ(classify_errno(e), FileError::other);
}

} // namespace
} // namespace nelmo::platform::posix
