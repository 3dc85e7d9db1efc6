#include "frontend/voice_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
        root_ = fs::canonical(root_);
    }
    void TearDown() override {
        fs::current_path(start_);
        fs::remove_all(root_);
    }
    void give_voice(const char* dir) { std::ofstream(root_ / dir / voice_config_name) << "0\n"; }

    fs::path start_;
    fs::path root_;
};

TEST_F(VoiceFolderTest, AnExplicitFolderIsEnteredEvenWithoutAVoice) {
    fs::current_path(root_ / "voice_a");
    auto entered = enter_voice_folder(root_ / "plain", {root_ / "voice_b"});
    ASSERT_TRUE(entered);
    EXPECT_EQ(*entered, root_ / "plain");
    EXPECT_EQ(fs::current_path(), root_ / "plain");
}

TEST_F(VoiceFolderTest, AnExplicitFolderThatDoesNotExistFails) {
    fs::current_path(root_ / "plain");
    EXPECT_FALSE(enter_voice_folder(root_ / "missing", {root_ / "voice_a"}));
    EXPECT_EQ(fs::current_path(), root_ / "plain");
}

TEST_F(VoiceFolderTest, TheCurrentFolderWinsWhenItHoldsAVoice) {
    fs::current_path(root_ / "voice_a");
    auto entered = enter_voice_folder({}, {root_ / "voice_b"});
    ASSERT_TRUE(entered);
    EXPECT_EQ(fs::current_path(), root_ / "voice_a");
}

TEST_F(VoiceFolderTest, OtherwiseTheFirstBundledFolderHoldingAVoice) {
    fs::current_path(root_ / "plain");
    auto entered = enter_voice_folder(
        {}, {root_ / "missing", root_ / "plain", root_ / "voice_b", root_ / "voice_a"});
    ASSERT_TRUE(entered);
    EXPECT_EQ(*entered, root_ / "voice_b");
    EXPECT_EQ(fs::current_path(), root_ / "voice_b");
}

TEST_F(VoiceFolderTest, NoVoiceAnywhereFailsAndStaysPut) {
    fs::current_path(root_ / "plain");
    EXPECT_FALSE(enter_voice_folder({}, {root_ / "missing"}));
    EXPECT_EQ(fs::current_path(), root_ / "plain");
}

TEST(BundledVoiceFolders, ATestProgramOfTheBuildTreeTriesTheBuildTreeVoiceFirst) {
    auto folders = bundled_voice_folders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].filename(), "default");
    EXPECT_EQ(folders[0].parent_path().filename(), "voices");
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_TRUE(fs::exists(folders[0].parent_path().parent_path() / "CMakeLists.txt"));
}

}  // namespace
