// Files a voice names that are no regular files, and the package image being fully defined.

#include "engine/voice_file.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

using VoiceFiles = EngineTest;

TEST_F(VoiceFiles, PipesDevicesFoldersAndOversizedFilesAreRefusedAtOnce) {
    // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody
    // does in this test.
    ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
    // The link has an ordinary name, but the device behind it never ends; judging by the name
    // alone would let it through.
    std::filesystem::create_symlink("/dev/zero", "zero.txt");
    std::filesystem::create_directory("folder.txt");
    write_text("big.txt", std::string(2000, 'x'));
    write_text("table.txt", "0 a.wav N -1");

    const auto started = std::chrono::steady_clock::now();
    // The descriptor, the stream and the list loader are tried on each name, since a voice can
    // reach a file by any of them.
    for (const char* name : {"fifo.txt", "zero.txt", "folder.txt", "/dev/null", "missing.txt"}) {
        const VoiceFile file = open_voice_fd(name, voice_table_size_limit);
        EXPECT_EQ(file.fd, -1) << name;
        EXPECT_EQ(open_voice_file(name, voice_table_size_limit), nullptr) << name;
        EXPECT_FALSE(load_sound_list(engine(), name)) << name;
    }
    // Waiting for a writer would hang here for ever; a refusal is immediate.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // The limit is the caller's: 2000 bytes are refused under a limit of 1000.
    EXPECT_EQ(open_voice_fd("big.txt", 1000).fd, -1);
    const VoiceFile table = open_voice_fd("table.txt", voice_table_size_limit);
    ASSERT_GE(table.fd, 0);
    EXPECT_EQ(table.size, 12u);
    // The descriptor belongs to the caller after a successful open.
    close(table.fd);
    EXPECT_TRUE(load_sound_list(engine(), "table.txt"));
}

TEST_F(VoiceFiles, PackageNameFieldsHoldNothingAfterTheirNames) {
    // A long name read before a short one must not show through the short one's field.
    const std::string long_name(90, 'l');
    write_wav(long_name, ramp(4));
    write_wav("b.wav", ramp(3));
    write_text("list.txt", "0 " + long_name + " N 1 b.wav N -1");
    allocate(10000, 1000);
    engine().sound.build_package_on = 1;
    ASSERT_TRUE(build_package(engine(), "list.txt"));

    for (int i = 0; i < package_entries; ++i) {
        const char* field = engine().sound.package.names[i];
        // The bounded search also copes with a name that fills its field and has no zero after it.
        const std::size_t length = strnlen(field, package_name_size);
        for (std::size_t k = length; k < package_name_size; ++k) {
            ASSERT_EQ(field[k], 0) << "entry " << i << " byte " << k;
        }
    }
    ASSERT_TRUE(write_package(engine(), "one.pak"));
    // A second engine builds from the same list. Bytes left undefined in the image could differ
    // between the two files.
    fresh_engine();
    allocate(10000, 1000);
    engine().sound.build_package_on = 1;
    ASSERT_TRUE(build_package(engine(), "list.txt"));
    ASSERT_TRUE(write_package(engine(), "two.pak"));
    EXPECT_EQ(read_file("one.pak"), read_file("two.pak"));
}

TEST_F(VoiceFiles, PackageLeavesOutSoundsThatAreNotPcm) {
    std::vector<std::uint8_t> zeroed = wav_bytes(ramp(4));
    // Clears the header and leaves the samples, so the file has data but no format that says PCM.
    std::fill_n(zeroed.begin(), 44, static_cast<std::uint8_t>(0));
    write_file("zeroed.wav", zeroed);
    write_wav("a.wav", ramp(3), 16000);
    write_text("list.txt", "0 a.wav N 1 zeroed.wav N -1");
    allocate(10000, 1000);
    engine().sound.build_package_on = 1;
    ASSERT_TRUE(build_package(engine(), "list.txt"));
    // The entry stays in its place with length 0, and the build as a whole still succeeds.
    EXPECT_EQ(engine().sound.package.lengths[1], 0u);
    EXPECT_EQ(read_le32(engine().wav_header.bytes + 24), 16000u);  // a.wav's stays in force
}

}  // namespace
}  // namespace kivo_test
