// The builder is deterministic: regenerating the voice reproduces the committed files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"
#include "tools/voicebuild/formant_synth.h"
#include "tools/voicebuild/voice_files.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<fs::path> files_under(const fs::path& root) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), root));
        }
    }
    return files;
}

// The stress file is learned from Debian's dictionary data, which only make voice installs:
// without the data it is compared as committed, not rebuilt.
TEST(VoiceBuild, RegenerationReproducesTheCommittedVoiceByteForByte) {
    TempFolder temp;
    std::string error;
    const StressSources sources;
    const bool with_stress = stress_sources_present(sources);
    ASSERT_TRUE(build_voice(temp.path().string(), error, with_stress ? &sources : nullptr))
        << error;

    const fs::path committed = KIVO_SOURCE_VOICE_DIR;
    const std::set<fs::path> generated = files_under(temp.path());
    for (const fs::path& file : generated) {
        EXPECT_TRUE(contents(temp.path() / file) == contents(committed / file))
            << file << " differs from the committed voice: run make voice";
    }
    // The help documents share the folder; the voice's own files are its tables and sounds.
    for (const fs::path& file : files_under(committed)) {
        const bool voice_data =
            file.parent_path() == "zvuci" || (file.parent_path().empty() && file != "README.md" &&
                                              (with_stress || file != voice_file::stress));
        EXPECT_TRUE(!voice_data || generated.count(file) == 1)
            << file << " is committed but no longer generated";
    }
}

TEST(VoiceBuild, ARebuildRemovesSoundsNoLongerInTheVoiceAndKeepsOtherFiles) {
    TempFolder temp;
    fs::create_directories(temp.path() / "zvuci");
    std::ofstream(temp.path() / "zvuci" / "old.wav") << "x";
    std::ofstream(temp.path() / "zvuci" / "notes.txt") << "x";
    std::ofstream(temp.path() / "README.md") << "x";
    std::string error;
    ASSERT_TRUE(build_voice(temp.path().string(), error)) << error;
    EXPECT_FALSE(fs::exists(temp.path() / "zvuci" / "old.wav"));
    EXPECT_TRUE(fs::exists(temp.path() / "zvuci" / "notes.txt"));
    EXPECT_TRUE(fs::exists(temp.path() / "README.md"));
    EXPECT_TRUE(fs::exists(temp.path() / "zvuci" / "a.wav"));
}

// Another draw of the noise is for measuring only: it changes the noisy sounds, leaves the
// voiced periods alone, and draw 0 is the voice itself again.
TEST(VoiceBuild, AnotherNoiseDrawChangesOnlyTheNoisySounds) {
    TempFolder other;
    TempFolder own;
    std::string error;
    set_noise_draw(3);
    ASSERT_TRUE(build_voice(other.path().string(), error)) << error;
    set_noise_draw(0);
    ASSERT_TRUE(build_voice(own.path().string(), error)) << error;
    const fs::path committed = KIVO_SOURCE_VOICE_DIR;
    EXPECT_TRUE(contents(other.path() / "zvuci" / "s.wav") !=
                contents(own.path() / "zvuci" / "s.wav"));
    EXPECT_TRUE(contents(other.path() / "zvuci" / "a.wav") ==
                contents(own.path() / "zvuci" / "a.wav"));
    EXPECT_TRUE(contents(own.path() / "zvuci" / "s.wav") ==
                contents(committed / "zvuci" / "s.wav"));
}

TEST(VoiceBuild, AnUnwritableFolderIsReported) {
    TempFolder temp;
    std::ofstream(temp.path() / "file") << "x";
    std::string error;
    EXPECT_FALSE(build_voice((temp.path() / "file" / "voice").string(), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
