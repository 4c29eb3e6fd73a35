/*
 * Exercises the file calls beneath the transfers against a virtual disk. A major version of 0
 * stands for DOS 1, which names files through a file control block; 2 and 3 stand for the later
 * generation. Name parsing into the block is checked alone first. Then a TransferFile goes through
 * naming, opening or creating, record reads or writes, and closing, in that order. The block lives
 * in the TransferFile, so one naming can affect the next.
 */
#include "transfer/dos_files.hpp"

#include "tests/support/case_name.hpp"
#include "tests/support/test_terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelmo::transfer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the padding blanks, so expected values must be written at full width: eight characters for
// a name, three for an extension.
std::string field(std::span<const char> chars) {
    return std::string(chars.begin(), chars.end());
}

struct ParseCase {
    const char* what;
    const char* text;
    // 0x00 for a plain name, 0x01 when a wildcard was found, 0xFF when the drive does not exist.
    // Even with 0xFF the name and extension are filled in, but the old drive stays.
    std::uint8_t result;
    int drive;
    const char* name;
    const char* extension;
};

class ParseFileName : public ::testing::TestWithParam<ParseCase> {};

// The FCB starts as a previous use left it: drive A:, OLD.LOG.
TEST_P(ParseFileName, FillsTheFcbAndKeepsWhatTheTextOmits) {
    const auto& c = GetParam();
    platform::VirtualFiles files;
    platform::FileControlBlock fcb = file_control_block("OLD     LOG");
    fcb.drive = 1;
    EXPECT_EQ(files.parse_file_name(c.text, fcb), c.result) << c.what;
    EXPECT_EQ(fcb.drive, c.drive) << c.what;
    EXPECT_EQ(field(fcb.name), c.name) << c.what;
    EXPECT_EQ(field(fcb.extension), c.extension) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFileName,
    ::testing::ValuesIn(std::vector<ParseCase>{
        {"name and extension",             "report.txt",      0x00, 1, "REPORT  ", "TXT"},
        {"extension omitted",              "data",            0x00, 1, "DATA    ", "LOG"},
        {"a dot alone keeps it too",       "data.",           0x00, 1, "DATA    ", "LOG"},
        {"drive and leading blanks",       "  c:x.y",         0x00, 3, "X       ", "Y  "},
        {"drive alone keeps the name",     "c:",              0x00, 3, "OLD     ", "LOG"},
        {"nothing keeps everything",       "",                0x00, 1, "OLD     ", "LOG"},
        {"long parts are cut",             "longername.text", 0x00, 1, "LONGERNA", "TEX"},
        {"a terminator ends the name",     "ab<cd.txt",       0x00, 1, "AB      ", "LOG"},
        {"drive not there",                "q:x.y",           0xFF, 1, "X       ", "Y  "},
        {"star fills with question marks", "*.txt",           0x01, 1, "????????", "TXT"},
        {"question mark",                  "fo?.t*",          0x01, 1, "FO?     ", "T??"},
}),
    testing::CaseName{});

struct RecordCase {
    const char* what;
    std::uint8_t dos_major;
    std::size_t file_size;
    std::vector<std::size_t> counts; // of each read until the end
};

class TransferRecords : public ::testing::TestWithParam<RecordCase> {};

// Both generations count the file's own bytes in each record, and fill the rest with 0x00.
TEST_P(TransferRecords, CountTheFilesOwnBytes) {
    const auto& c = GetParam();
    testing::TestTerminal term;
    term.t.startup.os_major_version = c.dos_major;
    Bytes data(c.file_size);
    // The low bit is set in each byte, so no data byte is zero. A count that is too small would
    // leave data in the tail and fail the zero check below.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i | 1);
    term.platform.disk.files[R"(C:\SEND.TXT)"] = data;
    TransferFile file;
    ASSERT_TRUE(name_transfer_file(term.t, file, "send.txt"));
    ASSERT_TRUE(open_transfer_file(term.t, file));
    Record record;
    std::vector<std::size_t> counts;
    Bytes read;
    // The longest case needs three reads; the limit of ten ends the test even if the reader does
    // not report the end.
    for (int i = 0; i < 10; ++i) {
        // The pattern proves that the zeros after the data were written by this read and not left
        // by the one before.
        record.fill(0x55);
        const std::size_t got = read_transfer_record(term.t, file, record);
        counts.push_back(got);
        read.insert(read.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(got));
        EXPECT_TRUE(std::all_of(record.begin() + static_cast<std::ptrdiff_t>(got), record.end(),
                                [](std::uint8_t b) { return b == 0; }))
            << c.what;
        if (got == 0) break;
    }
    EXPECT_EQ(counts, c.counts) << c.what;
    EXPECT_EQ(read, data) << c.what;
    EXPECT_TRUE(close_transfer_file(term.t, file));
    EXPECT_EQ(term.platform.disk.open_count(), 0);
}

// The counts include the closing zero. 130 bytes give 128, 2, 0; with 256 bytes both records are
// full, so only a third read shows the end.
INSTANTIATE_TEST_SUITE_P(Cases, TransferRecords,
                         ::testing::ValuesIn(std::vector<RecordCase>{
                             {"DOS 1 empty file",        0, 0,   {0}          },
                             {"DOS 1 130 bytes",         0, 130, {128, 2, 0}  },
                             {"DOS 1 two whole records", 0, 256, {128, 128, 0}},
                             {"DOS 1 one byte",          0, 1,   {1, 0}       },
                             {"DOS 2 empty file",        2, 0,   {0}          },
                             {"DOS 2 130 bytes",         2, 130, {128, 2, 0}  },
                             {"DOS 3 two whole records", 3, 256, {128, 128, 0}},
                             {"DOS 3 127 bytes",         3, 127, {127, 0}     },
}),
                         testing::CaseName{});

TEST(TransferFiles, ADos1NameKeepsWhatTheLastUseOfItsFcbLeft) {
    testing::TestTerminal term;
    term.t.startup.os_major_version = 0;
    TransferFile file;
    ASSERT_TRUE(name_transfer_file(term.t, file, "a:first.log"));
    // Neither a drive nor an extension is given, so A: and LOG remain from the first name.
    ASSERT_TRUE(name_transfer_file(term.t, file, "second"));
    EXPECT_EQ(platform::fcb_file_name(file.fcb), "SECOND.LOG");
    EXPECT_EQ(file.fcb.drive, 1);
    ASSERT_TRUE(create_transfer_file(term.t, file));
    EXPECT_TRUE(close_transfer_file(term.t, file));
    EXPECT_TRUE(term.platform.disk.files.contains(R"(A:\SECOND.LOG)"));
}

TEST(TransferFiles, ADos1NameWithoutANameOrWithAWildcardIsRefusedAndChangesNothing) {
    testing::TestTerminal term;
    term.t.startup.os_major_version = 0;
    TransferFile file;
    EXPECT_FALSE(name_transfer_file(term.t, file, "c:")) << "no name yet";
    EXPECT_FALSE(name_transfer_file(term.t, file, "*.txt"));
    EXPECT_FALSE(name_transfer_file(term.t, file, "q:x.txt"));
    EXPECT_EQ(platform::fcb_file_name(file.fcb), "");
    // The text "c:" does name an existing drive, yet drive 0 remains: a refused name must not
    // leave a half-changed block.
    EXPECT_EQ(file.fcb.drive, 0);
}

TEST(TransferFiles, ADos1DeleteCountsAsDoneAndALaterOneReportsFailure) {
    testing::TestTerminal term;
    TransferFile file;
    for (const std::uint8_t major : {0, 3}) {
        term.t.startup.os_major_version = major;
        ASSERT_TRUE(name_transfer_file(term.t, file, "none.txt"));
        // The file is not on the disk in either round. Only the later generation reports that.
        EXPECT_EQ(delete_transfer_file(term.t, file), major == 0) << int{major};
    }
}

TEST(TransferFiles, AFullDiskStopsTheWriteAndKeepsTheRecordsBefore) {
    for (const std::uint8_t major : {0, 3}) {
        testing::TestTerminal term;
        term.t.startup.os_major_version = major;
        // Room for one record of 128 bytes but not for two: the second finds 72 bytes free and
        // must fail without leaving a part of itself in the file.
        term.platform.disk.drives['C'].free_bytes = 200;
        TransferFile file;
        ASSERT_TRUE(name_transfer_file(term.t, file, "rcv.txt"));
        ASSERT_TRUE(create_transfer_file(term.t, file));
        Record record;
        record.fill('r');
        EXPECT_TRUE(write_transfer_record(term.t, file, record)) << int{major};
        EXPECT_FALSE(write_transfer_record(term.t, file, record)) << int{major};
        EXPECT_TRUE(close_transfer_file(term.t, file));
        EXPECT_EQ(term.platform.disk.files.at(R"(C:\RCV.TXT)"), Bytes(128, 'r')) << int{major};
    }
}

} // namespace
} // namespace nelmo::transfer
