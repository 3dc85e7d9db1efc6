// The package built from a voice's packed sounds file is the package its WAV files give, with
// the same messages, whatever the packed file holds.

#include "engine/packed_sounds.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound_package.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// What a build leaves: the samples in use, every entry, the output header and the messages.
struct Built {
    std::vector<std::int16_t> store;
    std::vector<std::uint32_t> starts, lengths;
    std::vector<std::string> headers;
    std::string output_header;
    std::string messages;
    bool zero_past_top = false;  // the store holds nothing but the sounds
    // Compares every member, messages included, so a build that gives the right samples but says
    // something else counts as different.
    bool operator==(const Built&) const = default;
};

// GoogleTest finds this by its name and prints it when a comparison fails, instead of a dump of
// the object's bytes.
void PrintTo(const Built& built, std::ostream* out) {
    *out << "lengths";
    for (std::uint32_t length : built.lengths) {
        *out << " " << length;
    }
    *out << ", " << built.store.size() << " samples, messages:\n" << built.messages;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class Packed : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        files_ = {
            {"a.wav", text_of(wav_bytes(ramp(100, 1000)))},
            {"b.wav", text_of(wav_bytes(ramp(50, -300), 22050, 400))},  // claims 200 samples
            {"c.wav", "RIFF, then no WAV header at all, but more than its 44 bytes"},
            {"short.wav", "RIFF"},  // shorter than a header
            {"d.wav", text_of(wav_bytes(ramp(30, 7)))},
        };
        // Each entry is a code, a file name and N, or T with a repeat count and a step; -1 ends
        // the list. The codes 0 to 5 take in every sort of file above and one that does not exist.
        write_text("list.txt",
                   "0 a.wav T 2 0.1 1 b.wav N 2 c.wav N 3 short.wav N 4 missing.wav N 5 d.wav N "
                   "-1");
        engine().sound.build_package_on = 1;
    }

    void write_sound_files() {
        for (const auto& [name, bytes] : files_) {
            write_text(name, bytes);
        }
    }

    void write_packed(const std::string& bytes) {
        write_text("zvuci.paket", bytes);
        std::strcpy(engine().sound.packed_sounds_path, "zvuci.paket");
    }

    std::string packed_bytes() const {
        std::vector<PackedSound> sounds;
        for (const auto& [name, bytes] : files_) {
            sounds.push_back({name, bytes});
        }
        return packed_sounds_bytes(sounds);
    }

    // Each build starts from a new engine, so nothing of an earlier package can leak into a
    // comparison. Whatever has to differ between builds is therefore kept in the fixture and set
    // again here.
    Built build() {
        fresh_engine();
        engine().sound.build_package_on = 1;
        if (store_limit_ > 0) {
            engine().sound.package_store_limit = store_limit_;
        }
        if (!packed_path_.empty()) {
            std::strcpy(engine().sound.packed_sounds_path, packed_path_.c_str());
        }
        // Only the build runs while stderr is captured, so the messages compared are its own.
        testing::internal::CaptureStderr();
        build_package(engine(), "list.txt");
        Built built;
        built.messages = testing::internal::GetCapturedStderr();
        const SoundPackage& p = engine().sound.package;
        built.store.assign(p.store.get(), p.store.get() + p.top);
        // Looks at the whole rest of the store up to its capacity, since bytes of the packed file
        // left behind there would not show in the sounds themselves.
        built.zero_past_top = std::all_of(p.store.get() + p.top, p.store.get() + p.capacity,
                                          [](std::int16_t sample) { return sample == 0; });
        // Six, because the lists in these tests use the codes 0 to 5.
        built.starts.assign(p.starts, p.starts + 6);
        built.lengths.assign(p.lengths, p.lengths + 6);
        for (int i = 0; i < 6; ++i) {
            built.headers.emplace_back(reinterpret_cast<const char*>(p.headers[i].bytes),
                                       wav_header_size);
        }
        built.output_header.assign(reinterpret_cast<const char*>(engine().wav_header.bytes),
                                   wav_header_size);
        return built;
    }

    // Clearing the path matters when a packed build came before: build would otherwise set that
    // path on the new engine again.
    Built from_wav_files() {
        packed_path_.clear();
        return build();
    }

    Built from_packed(const std::string& bytes) {
        write_text("zvuci.paket", bytes);
        packed_path_ = "zvuci.paket";
        return build();
    }

    std::vector<std::pair<std::string, std::string>> files_;
    std::string packed_path_;
    std::int32_t store_limit_ = 0;  // samples; 0: the engine's own
};

TEST_F(Packed, ThePackedFileGivesThePackageOfTheWavFiles) {
    write_sound_files();
    const Built wav = from_wav_files();
    // The second sound claims 200 samples but gets the 50 it has. The headerless, too short and
    // missing files get length 0 and keep their places, so the last sound is still code 5.
    ASSERT_EQ(wav.lengths, (std::vector<std::uint32_t>{100, 50, 0, 0, 0, 30}));
    ASSERT_NE(wav.messages.find("claims 200 samples but holds 50"), std::string::npos);
    ASSERT_NE(wav.messages.find("\"c.wav\" is not a 16-bit PCM WAV file"), std::string::npos);

    std::filesystem::remove("a.wav");  // the packed copies are the ones read
    std::filesystem::remove("d.wav");
    // The missing file is in neither place, and the damaged ones are packed with their faults, so
    // the packed build has to give the same complaints as the WAV files did.
    EXPECT_EQ(from_packed(packed_bytes()), wav);
}

// The packed file is read into the store, where each sound's samples are moved down over
// what was read before them: a record already written over (the file in another order than
// the list, a sound listed twice, one read from its WAV file first) is read from the file
// again. A file larger than the store is read apart.
TEST_F(Packed, TheFileGivesTheSamePackageInAnyOrderAndWhereverItIsRead) {
    write_sound_files();
    const auto& in_list_order = files_;
    auto reversed = files_;
    std::reverse(reversed.begin(), reversed.end());
    auto without_first = files_;
    without_first.erase(without_first.begin());
    // The list in the fourth case asks for sounds in another order and some twice. A limit of 160
    // samples is 320 bytes, while the three good sounds alone take 492 bytes in the packed file,
    // so it cannot be read into the store.
    const struct {
        const char* list;
        std::vector<std::pair<std::string, std::string>> packed;
        std::int32_t store_limit;
    } cases[] = {
        {nullptr, in_list_order, 0},
        {nullptr, reversed, 0},
        {nullptr, without_first, 0},
        {"0 d.wav N 1 b.wav N 2 a.wav T 2 0.1 3 a.wav N 4 b.wav N 5 d.wav N -1", in_list_order, 0},
        {nullptr, in_list_order, 160},
        {nullptr, reversed, 160},
    };
    for (const auto& c : cases) {
        // A null list leaves list.txt as it is, so the list of the fourth case is also the one the
        // two cases after it use.
        if (c.list != nullptr) {
            write_text("list.txt", c.list);
        }
        // The limit holds for both builds of a case. With 160 samples not all the sounds fit, and
        // the two must agree on what is left out and what is said about it.
        store_limit_ = c.store_limit;
        const Built wav = from_wav_files();
        ASSERT_TRUE(wav.zero_past_top);
        // Changes only what packed_bytes puts into the packed file; the WAV files on disk stay
        // complete, so a sound missing from the packed file can still be found there.
        files_ = c.packed;
        EXPECT_EQ(from_packed(packed_bytes()), wav)
            << (c.list ? c.list : "") << " " << c.packed.size() << " " << c.store_limit;
        files_ = in_list_order;
    }
}

TEST_F(Packed, ASoundThePackedFileLacksIsReadFromItsWavFile) {
    write_sound_files();
    const Built wav = from_wav_files();
    // As the messages are compared too, falling back to the WAV file must happen without a word.
    files_.erase(files_.begin());  // a.wav
    EXPECT_EQ(from_packed(packed_bytes()), wav);
}

TEST_F(Packed, AFileThatIsNotWholeIsSaidAndTheWavFilesAreRead) {
    write_sound_files();
    const Built wav = from_wav_files();
    const std::string whole = packed_bytes();
    std::string long_name = whole;
    // Setting the fourth byte after the magic to 7F adds about 2.1 billion to a length stored low
    // byte first, far more than the file has. A reader must check it against the bytes left before
    // using it.
    long_name[packed_sounds_magic.size() + 3] = '\x7F';  // a name longer than the file
    const std::string cases[] = {
        "",
        "KIVO packed sounds 2\n" + whole.substr(packed_sounds_magic.size()),
        whole.substr(0, whole.size() - 1),
        whole + std::string("\x01\x00\x00", 3),  // lengths cut short
        long_name,
    };
    for (const std::string& bytes : cases) {
        Built packed = from_packed(bytes);
        const std::size_t said = packed.messages.find(
            "cannot read the packed sounds \"zvuci.paket\"; sounds are read from their WAV "
            "files\n");
        ASSERT_NE(said, std::string::npos) << bytes.size();
        // When no newline comes before, rfind gives npos, and adding one wraps it round to 0.
        const std::size_t line = packed.messages.rfind('\n', said) + 1;  // 0 for the first
        // Takes out the whole line with anything printed in front of the text and its newline.
        // What is left must equal the messages of the WAV build, so the notice is the only
        // difference allowed, and no sound from the refused file may remain.
        packed.messages.erase(line, packed.messages.find('\n', said) + 1 - line);
        EXPECT_EQ(packed, wav) << bytes.size();
    }
    std::filesystem::remove("zvuci.paket");
    EXPECT_NE(from_packed("").messages.find("cannot read the packed sounds"), std::string::npos);
}

TEST_F(Packed, LookupsFindTheFirstRecordOfANameInAnyOrder) {
    // One name is there twice with different bytes, so the test can tell which record was found;
    // the names are not sorted, and an empty one counts as a name like the others.
    const std::vector<PackedSound> sounds = {
        {"z.wav", "1"}, {"a.wav", "2"}, {"m.wav", "3"}, {"a.wav", "4"}, {"", "5"}};
    write_text("p", packed_sounds_bytes(sounds));
    PackedSounds packed;
    ASSERT_TRUE(read_packed_sounds("p", packed));
    for (const auto& [name, bytes] : {std::pair{"z.wav", "1"}, std::pair{"a.wav", "2"},
                                      std::pair{"m.wav", "3"}, std::pair{"", "5"}}) {
        const PackedSound* found = find_packed_sound(packed, name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->bytes, bytes) << name;
    }
    EXPECT_EQ(find_packed_sound(packed, "b.wav"), nullptr);
    // The start of a stored name must not match: names are compared over their full length.
    EXPECT_EQ(find_packed_sound(packed, "a.wa"), nullptr);
}

}  // namespace
}  // namespace kivo_test
