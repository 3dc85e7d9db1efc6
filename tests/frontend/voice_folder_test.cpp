/*
 * Tests the search for the folder of a voice and the list of bundled folders. The fixture builds a
 * tree with two folders that hold a voice configuration file and one that does not, and a table of
 * cases runs the search from different working directories. The working directory belongs to the
 * whole process, so the fixture saves it first and puts it back at the end.
 */
#include "frontend/voice_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A temporary folder of the test's own, with the current directory restored afterwards.
class VoiceFolderTest : public testing::Test {
protected:
    void SetUp() override {
        start_ = fs::current_path();
        root_ = fs::temp_directory_path() /
                ("kivo_voice_folder_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "plain");
        fs::create_directories(root_ / "voice_a");
        fs::create_directories(root_ / "voice_b");
        give_voice("voice_a");
        give_voice("voice_b");
        // The working directory is reported with symbolic links resolved, so the root must be
        // resolved too, or the comparisons would fail where the temporary directory is a link. The
        // call needs an existing path, hence its place after the folders are made.
        root_ = fs::canonical(root_);
    }
    void TearDown() override {
        // Leaves the tree before it is deleted.
        fs::current_path(start_);
        fs::remove_all(root_);
    }
    void give_voice(const char* dir) { std::ofstream(root_ / dir / voice_config_name) << "0\n"; }

    fs::path start_;
    fs::path root_;
};

// Every search leaves the working directory where it was.
TEST_F(VoiceFolderTest, FindsTheFolderWithoutLeavingTheWorkingDirectory) {
    struct Case {
        const char* name;
        const char* start;
        fs::path explicit_dir;
        std::vector<fs::path> bundled;
        std::optional<fs::path> found;
    };
    // An explicit folder is decisive: a missing one gives no result although voice_a is bundled.
    // Among bundled folders the order decides, so voice_b wins over voice_a once the missing and
    // the plain one are passed over.
    const Case cases[] = {
        {"an explicit folder, even without a voice", "voice_a", root_ / "plain",
         {root_ / "voice_b"}, root_ / "plain"},
        {"an explicit folder named relative to the working directory", "plain", "../voice_b",
         {root_ / "voice_a"}, root_ / "voice_b"},
        {"an explicit folder that does not exist", "plain", root_ / "missing",
         {root_ / "voice_a"}, std::nullopt},
        {"the working directory holding a voice", "voice_a", {}, {root_ / "voice_b"},
         root_ / "voice_a"},
        {"else the first bundled folder with a voice", "plain", {},
         {root_ / "missing", root_ / "plain", root_ / "voice_b", root_ / "voice_a"},
         root_ / "voice_b"},
        {"no voice anywhere", "plain", {}, {root_ / "missing"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::current_path(root_ / c.start);
        EXPECT_EQ(find_voice_folder(c.explicit_dir, c.bundled), c.found);
        EXPECT_EQ(fs::current_path(), root_ / c.start);
    }
}

TEST(BundledVoiceFolders, ATestProgramOfTheBuildTreeTriesTheBuildTreeVoiceFirst) {
    auto folders = bundled_voice_folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].filename(), "default");
    EXPECT_EQ(folders[0].parent_path().filename(), "voices");
    EXPECT_NE(folders[0], folders[1]);
    // For a first folder X/voices/default this looks for X/CMakeLists.txt, so that tree must be on
    // disk when the test runs.
    EXPECT_TRUE(fs::exists(folders[0].parent_path().parent_path() / "CMakeLists.txt"));
}

}  // namespace
