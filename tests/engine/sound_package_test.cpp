/*
 * Checks the sound package, which gathers the WAV files named in a list into one sample store with
 * a directory of starts, lengths and playing data. A package is built from the list, saved as a
 * directory image followed by its samples, and read back by another engine. Fetching a sound by
 * name takes it from the held package, or from its WAV file when the package has no samples for it
 * or none is held. The tests tell the two sources apart by deleting files or by watching the
 * sample rate in the output header.
 */
#include "engine/sound_package.h"

#include <bit>
#include <cstring>

#include "engine/sound_table.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// Each entry is an index, a file name and a kind. T is followed by a repeat count and a step, N by
// nothing, and -1 ends the list.
const char* const three_sounds = "0 a.wav T 5 0.1 1 b.wav N 2 c.wav T 7 0.25 -1";

class Package : public EngineTest {
protected:
    // Lengths of 100, 200 and 300 give starts of 0, 100 and 300 and a total of 600. Only c.wav has
    // a rate of 16,000, which shows whose header was read last. Saving is switched on, so a build
    // also writes voice.pak unless a test changes that.
    void SetUp() override {
        EngineTest::SetUp();
        write_wav("a.wav", ramp(100, 1000));
        write_wav("b.wav", ramp(200, 2000));
        write_file("c.wav", wav_bytes(ramp(300, -5000), 16000));
        write_text("list.txt", three_sounds);
        allocate(10000, 1000);
        engine().sound.build_package_on = 1;
        engine().sound.save_package = 1;
        std::strcpy(engine().sound.package_out_path, "voice.pak");
    }

    // The buffer is cut to the number of samples fetched, so an empty result means the sound was
    // found neither in the package nor on disk. Sounds longer than 1,000 samples need a larger
    // buffer than this one.
    std::vector<std::int16_t> fetch(const char* name) {
        std::vector<std::int16_t> dst(1000);
        dst.resize(fetch_segment(engine(), name, 0, dst.data(), 1000));
        return dst;
    }

    // The test framework allows one capture of stderr at a time, so calls to this must not be
    // nested.
    std::string stderr_of(const std::function<void()>& action) {
        testing::internal::CaptureStderr();
        action();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Package, BuildFromThreeSounds) {
    ASSERT_TRUE(build_package(engine(), "list.txt"));
    const SoundPackage& p = engine().sound.package;
    // Each start is the sum of the lengths before it, and top is the first free sample after the
    // last sound.
    EXPECT_EQ(std::vector<std::uint32_t>(p.starts, p.starts + 3),
              (std::vector<std::uint32_t>{0, 100, 300}));
    EXPECT_EQ(std::vector<std::uint32_t>(p.lengths, p.lengths + 3),
              (std::vector<std::uint32_t>{100, 200, 300}));
    EXPECT_EQ(p.top, 600);
    EXPECT_EQ(p.entry_count, 150);
    EXPECT_EQ(p.capacity, 250000);
    EXPECT_EQ(std::vector<std::uint8_t>(p.kinds, p.kinds + 3),
              (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(p.repeat_counts[2], 7);
    EXPECT_EQ(p.steps[2], 0.25f);
    EXPECT_TRUE(package_held(engine()));
    EXPECT_EQ(trace_text(), "\nZarezhdane na paket\n0\nTOP = 100\n1\nTOP = 300\n2\nTOP = 600");
    // The last WAV file read gives the output header.
    EXPECT_EQ(read_le32(engine().wav_header.bytes + 24), 16000u);
    EXPECT_EQ(fetch("b.wav"), ramp(200, 2000));
}

// The offsets are fixed, so moving or resizing a directory field breaks package files already
// written. For 150 entries the repeat counts start at 0, kinds at 150, names of 100 bytes at 300,
// steps at 15600, WAV headers of 44 bytes at 16216, starts at 22816 and lengths at 23416. The
// sample total at 24016 ends the directory; samples follow from 24020, which gives 24020 + 2 x 600
// = 25220 bytes.
TEST_F(Package, FileIsTheDirectoryImageThenTheSamples) {
    build_package(engine(), "list.txt");
    std::vector<std::uint8_t> file = read_file("voice.pak");
    ASSERT_EQ(file.size(), 25220u);
    const std::uint8_t* f = file.data();
    EXPECT_EQ(read_le32(f + 16208), 600u);
    EXPECT_EQ(read_le32(f + 24016), 600u);
    EXPECT_EQ(read_le32(f + 16200), 0u);  // the store address means nothing in a file
    EXPECT_EQ(read_le32(f + 16204), 250000u);
    EXPECT_EQ(read_le32(f + 16212), 150u);
    EXPECT_EQ(f[0], 5);
    EXPECT_EQ(f[2], 7);
    EXPECT_EQ(f[150], 1);
    EXPECT_EQ(f[151], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(f + 300 + 200), "c.wav");
    EXPECT_TRUE(std::all_of(f + 15300, f + 15600, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::bit_cast<float>(read_le32(f + 15600 + 8)), 0.25f);
    EXPECT_EQ(std::memcmp(f + 16216 + 2 * 44, wav_bytes(ramp(300, -5000), 16000).data(), 44), 0);
    EXPECT_EQ(read_le32(f + 22816 + 8), 300u);
    EXPECT_EQ(read_le32(f + 23416 + 8), 300u);
    // Sample 100 of the store is the first one of b.wav, which follows the 100 samples of a.wav,
    // low byte first.
    EXPECT_EQ(static_cast<std::int16_t>(f[24020 + 2 * 100] | f[24021 + 2 * 100] << 8), 2000);
}

TEST_F(Package, ReadBackGivesTheSameFetches) {
    build_package(engine(), "list.txt");
    engine().settings.timbre_on = 1;
    engine().settings.timbre_factor = 1.3f;
    std::vector<std::vector<std::int16_t>> built;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "none.wav"}) {
        built.push_back(fetch(name));
    }
    // Everything but the store pointer, which a read replaces, and the fields after it.
    const SoundPackage& original = engine().sound.package;
    // The bytes are copied now because the reference points into the current engine, which is
    // replaced below.
    const auto* first = reinterpret_cast<const std::uint8_t*>(&original);
    std::vector<std::uint8_t> directory(first,
                                        reinterpret_cast<const std::uint8_t*>(&original.store));
    std::vector<std::uint8_t> tail(reinterpret_cast<const std::uint8_t*>(&original.capacity),
                                   first + sizeof original);

    fresh_engine();
    allocate(10000, 1000);
    // None of the packed sounds has a rate of 8,000, so this value works as a marker: reading a
    // WAV file during the fetches would replace it in the output header.
    write_file("wavhdr-8k.wav", wav_bytes({}, 8000));
    load_wav_header(engine(), "wavhdr-8k.wav");
    clear_trace();
    engine().sound.load_package = 1;
    ASSERT_TRUE(read_package(engine(), "voice.pak"));
    EXPECT_EQ(read_le32(engine().wav_header.bytes + 24), 8000u);  // a read leaves it alone

    SoundPackage& read = engine().sound.package;
    EXPECT_EQ(std::memcmp(&read, directory.data(), directory.size()), 0);
    EXPECT_EQ(std::memcmp(&read.capacity, tail.data(), tail.size()), 0);
    EXPECT_EQ(read.top, 600);
    EXPECT_EQ(read.entry_count, 150);

    engine().settings.timbre_on = 1;
    engine().settings.timbre_factor = 1.3f;
    std::size_t k = 0;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "none.wav"}) {
        EXPECT_EQ(fetch(name), built[k++]) << name;
    }
    EXPECT_EQ(read_le32(engine().wav_header.bytes + 24), 8000u);  // fetched from memory only
}

TEST_F(Package, ReadTraceListsTheFirst75Names) {
    build_package(engine(), "list.txt");
    clear_trace();
    read_package(engine(), "voice.pak");
    // Three names are followed by 72 empty ones, which makes 75; an empty name leaves only its
    // line break.
    std::string expected = "\na.wav\nb.wav\nc.wav" + std::string(72, '\n') +
                           "\nPaket_vruh = 600\nPaket.Mnogo_Zapisi - 0\nProchetoh Paket";
    EXPECT_EQ(trace_text(), expected);
}

// The store holds 250,000 samples. big.wav takes 200,000, huge.wav would need 60,000 more and is
// left out with length 0, and a.wav still fits behind big.wav. A sound left out takes no room and
// does not end the build; it is fetched from its own file later.
TEST_F(Package, SoundsWithoutFilesOrRoomAreReadFromTheirFiles) {
    write_text("list.txt", "0 missing.wav N 1 big.wav N 2 huge.wav T 3 0.1 3 a.wav N -1");
    write_wav("big.wav", std::vector<std::int16_t>(200000, 7));
    write_wav("huge.wav", std::vector<std::int16_t>(60000, 9));
    std::string warnings = stderr_of([&] { EXPECT_TRUE(build_package(engine(), "list.txt")); });
    const SoundPackage& p = engine().sound.package;
    EXPECT_EQ(p.lengths[0], 0u);
    EXPECT_EQ(p.lengths[1], 200000u);
    EXPECT_EQ(p.lengths[2], 0u);  // 260,000 samples would not fit
    EXPECT_EQ(p.starts[3], 200000u);
    EXPECT_EQ(p.top, 200100);
    EXPECT_NE(warnings.find("missing.wav"), std::string::npos);
    EXPECT_NE(warnings.find("huge.wav"), std::string::npos);
    std::vector<std::int16_t> dst(70000);
    EXPECT_EQ(fetch_segment(engine(), "huge.wav", 0, dst.data(), 70000), 60000u);
    EXPECT_EQ(dst[59999], 9);
    EXPECT_EQ(fetch("missing.wav").size(), 0u);
    EXPECT_EQ(fetch("a.wav"), ramp(100, 1000));
    EXPECT_EQ(read_file("voice.pak").size(), 24020u + 2 * 200100);
}

// A skipped entry must still be read to its end: if the 4 and 0.2 after the first T were left,
// they would be taken for the next index and name. The trace shows 150 and 1000 without a TOP
// line, as nothing was stored for them.
TEST_F(Package, IndicesAbove149AreSkipped) {
    write_text("list.txt", "150 b.wav T 4 0.2 149 a.wav N 1000 c.wav N -1");
    std::string warnings = stderr_of([&] { build_package(engine(), "list.txt"); });
    EXPECT_STREQ(engine().sound.package.names[149], "a.wav");
    EXPECT_EQ(engine().sound.package.top, 100);
    EXPECT_EQ(find_packaged_sound(engine(), "b.wav"), no_packaged_sound);
    EXPECT_NE(warnings.find("150"), std::string::npos);
    EXPECT_EQ(trace_text(), "\nZarezhdane na paket\n150\n149\nTOP = 100\n1000");
}

TEST_F(Package, RebuildForgetsTheSoundsOfThePreviousList) {
    write_text("old.txt", "5 a.wav N 6 b.wav N -1");
    build_package(engine(), "old.txt");
    build_package(engine(), "list.txt");
    EXPECT_STREQ(engine().sound.package.names[5], "");
    // The sound is now found at its index in the new list, 0, and not at the 5 it had in the old
    // one.
    EXPECT_EQ(find_packaged_sound(engine(), "a.wav"), 0);
}

TEST_F(Package, FailedBuildOrReadFallsBackToTheWavFiles) {
    build_package(engine(), "list.txt");
    std::vector<std::uint8_t> good = read_file("voice.pak");
    std::vector<std::uint8_t> outside = good;
    // The second start becomes 590, and 590 + 200 = 790 lies beyond the 600 samples stored.
    write_le32(outside.data() + 22816 + 4, 590);  // b.wav would end past the 600 samples
    std::vector<std::uint8_t> too_many = good;
    write_le32(too_many.data() + 16212, 151);
    // The directory has 24,020 bytes, so this file ends one byte before it is complete; the next
    // one has the whole directory but lacks the last byte of its samples.
    write_file("short-directory.pak", {good.begin(), good.begin() + 24019});
    write_file("short-samples.pak", {good.begin(), good.end() - 1});
    write_file("outside.pak", outside);
    write_file("too-many.pak", too_many);
    for (const char* path : {"no-such.pak", "short-directory.pak", "short-samples.pak",
                             "outside.pak", "too-many.pak"}) {
        // A good package is held again before each bad read, so the check after it shows that the
        // failed read dropped it.
        build_package(engine(), "list.txt");
        engine().sound.load_package = 1;
        std::string warnings;
        warnings = stderr_of([&] { EXPECT_FALSE(read_package(engine(), path)); });
        EXPECT_NE(warnings.find(path), std::string::npos);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << path;
        EXPECT_FALSE(package_held(engine())) << path;
        // With the file gone, b.wav could come only from a package still in memory. It is written
        // again afterwards because the next round's build needs it.
        std::remove("b.wav");
        EXPECT_TRUE(fetch("b.wav").empty()) << path;  // not from the package any more
        write_wav("b.wav", ramp(200, 2000));
        EXPECT_EQ(fetch("b.wav"), ramp(200, 2000));
    }
    std::string warnings = stderr_of([&] { EXPECT_FALSE(build_package(engine(), "none.txt")); });
    EXPECT_NE(warnings.find("none.txt"), std::string::npos);
    EXPECT_FALSE(package_held(engine()));
}

TEST_F(Package, UnwritablePackageFileStillLeavesThePackageHeld) {
    std::strcpy(engine().sound.package_out_path, "no-such-folder/voice.pak");
    // Failing to save is only a warning: the build still succeeds, and the sounds are served from
    // memory.
    std::string warnings = stderr_of([&] { EXPECT_TRUE(build_package(engine(), "list.txt")); });
    EXPECT_NE(warnings.find("no-such-folder/voice.pak"), std::string::npos);
    EXPECT_TRUE(package_held(engine()));
    // With saving off, the output path alone must not cause a file to be written.
    engine().sound.save_package = 0;
    std::strcpy(engine().sound.package_out_path, "not-written.pak");
    build_package(engine(), "list.txt");
    EXPECT_FALSE(std::filesystem::exists("not-written.pak"));
}

}  // namespace
}  // namespace kivo_test
