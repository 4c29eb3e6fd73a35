// --settings DIR: the settings files are found and created in DIR, whatever the current
// directory is or becomes.
#include "platform/posix/posix_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nelmo::platform::posix {
namespace {

namespace fs = std::filesystem;

// A file control block holds the name padded with blanks to eight characters and the extension
// apart, without a dot: this one stands for PARAMS.DAT.
FileControlBlock params_fcb() {
    FileControlBlock fcb;
    const std::string_view name = "PARAMS  ";
    std::copy(name.begin(), name.end(), fcb.name.begin());
    fcb.extension = {'D', 'A', 'T'};
    return fcb;
}

class SettingsDirectory : public testing::Test {
  protected:
    // Each test gets a tree named after itself and begins in its start directory, so relative
    // paths have a known base. Removing the tree first clears what an aborted run left.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelmo-settings-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "start");
        saved = fs::current_path();
        fs::current_path(dir / "start");
    }
    void TearDown() override {
        // The current directory belongs to the whole process, so it is put back before the tree
        // under it is deleted.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    fs::path dir;
    fs::path saved;
    PosixFiles files;
};

TEST_F(SettingsDirectory, IsCreatedAndHoldsTheNewSettingsFile) {
    // An empty string means success.
    ASSERT_EQ(files.use_settings_directory("../config/nelmo"), "");
    EXPECT_TRUE(fs::is_directory(dir / "config" / "nelmo"));
    auto fcb = params_fcb();
    ASSERT_TRUE(files.create_file(fcb));
    EXPECT_TRUE(files.close_file(fcb));
    EXPECT_TRUE(fs::exists(dir / "config" / "nelmo" / "PARAMS.DAT"));
    EXPECT_FALSE(fs::exists(dir / "start" / "PARAMS.DAT"));
}

TEST_F(SettingsDirectory, StaysWhereItWasWhenTheCurrentDirectoryChanges) {
    ASSERT_EQ(files.use_settings_directory("kept"), "");
    std::ofstream(dir / "start" / "kept" / "params.dat") << "old";
    // From here the relative name "kept" would mean another place, so the file is found only if
    // the path was fixed when it was given.
    fs::current_path(dir);
    EXPECT_TRUE(files.find_file(params_fcb())) << "found in its other case, in the same place";
}

TEST_F(SettingsDirectory, ThatCannotBeMadeIsRefusedWithItsReason) {
    // A regular file where a parent directory is needed makes the creation fail whatever the
    // user's rights are.
    std::ofstream(dir / "file") << "x";
    const std::string error = files.use_settings_directory((dir / "file" / "nelmo").string());
    EXPECT_NE(error.find("cannot use the settings directory"), std::string::npos) << error;
    EXPECT_NE(error.find("file/nelmo"), std::string::npos) << error;
}

} // namespace
} // namespace nelmo::platform::posix
