/*
 * Makes tiny voices in which every sample of a letter's sound is that letter's own byte value, so
 * a played WAV image can be turned back into the text that was spoken. One helper loads such a
 * voice straight into an engine, another writes a whole voice folder with its settings file.
 * HoldingOutput stands in for the sound device: it notes each playback and then blocks it until a
 * test releases or stops it. Its counters are shared between the playing thread and the test under
 * one mutex, and changes that can end a wait are signalled through one condition variable.
 */
#include "tests/frontend/speaking_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "engine/sound_table.h"
#include "frontend/unit_table.h"
#include "platform/wav_header.h"

void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::uint8_t header[wav_header_size] = {
        'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
        ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC,
        0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    // The RIFF size leaves out its own first 8 bytes, hence 36 more than the data: 3 samples give
    // 6 data bytes and a size of 42.
    write_le32(header + 4, data_bytes + 36);
    write_le32(header + 40, data_bytes);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    for (std::int16_t sample : samples) {
        const char bytes[2] = {static_cast<char>(sample & 0xFF),
                               static_cast<char>((sample >> 8) & 0xFF)};
        file.write(bytes, 2);
    }
}

namespace {

// Writes "sounds.txt", "units.txt" and the WAV files into folder; the lists name the WAV
// files with prefix before their names.
void write_spelling_tables(const std::filesystem::path& folder, const std::string& prefix,
                           std::string_view letters, int samples_per_sound) {
    // The space comes first and takes code 0, so the letters are numbered from 1 in the order
    // given.
    const std::string all = " " + std::string(letters);
    std::ofstream sounds(folder / "sounds.txt");
    std::ofstream units(folder / "units.txt");
    units << "1 0\n";
    for (std::size_t code = 0; code < all.size(); ++code) {
        // Going through unsigned char keeps cp1251 letters positive: byte 0xE0 gives s224.wav and
        // samples of 224, not -32.
        const auto byte = static_cast<unsigned char>(all[code]);
        const std::string name = "s" + std::to_string(byte) + ".wav";
        write_wav(folder / name,
                  std::vector<std::int16_t>(static_cast<std::size_t>(samples_per_sound),
                                            static_cast<std::int16_t>(byte)));
        sounds << code << ' ' << prefix << name << " N\n";
        if (code > 0) {
            units << all[code] << " 1 " << code << '\n';
        }
    }
    sounds << "-1\n";
    units << "END\n";
}

}  // namespace

void load_spelling_voice(SpeechEngine& engine, const std::filesystem::path& folder,
                         std::string_view letters) {
    write_spelling_tables(folder, folder.string() + "/", letters, 1);
    // A failed ASSERT leaves only this function, so the caller runs on with a voice that is not
    // fully loaded.
    ASSERT_TRUE(load_sound_list(engine, (folder / "sounds.txt").c_str()));
    ASSERT_TRUE(load_unit_table(engine, (folder / "units.txt").c_str()));
    engine.settings.play = 1;
    allocate_buffers(engine);
}

void write_spelling_voice_folder(const std::filesystem::path& folder, std::string_view letters,
                                 int samples_per_sound, int utterance_length) {
    write_spelling_tables(folder, "", letters, samples_per_sound);
    write_wav(folder / "wavhdr.wav", {});
    std::ofstream(folder / "expansion.txt") << "0 0\n";
    std::ofstream(folder / "osnova_kivo.txt")
        << "0 1.0 0 none.pak 0 0 none_out.pak " << utterance_length
        << " -1 0 0 0 10000 1000000 sounds.txt units.txt 0 letter.txt 0 expansion.txt"
           " 0 spaces.txt 0 pairs.txt 0 abbreviations.txt 0 1.0 1 0 ignored ignored"
           " render.wav 0 1\n";
}

std::string spelled_text(const std::uint8_t* image, std::size_t bytes) {
    std::string text;
    // The samples are read low byte first from byte 88 on. The bytes E0 00 give back the letter
    // 0xE0, and an odd last byte is ignored.
    for (std::size_t i = 88; i + 1 < bytes; i += 2) {
        text.push_back(static_cast<char>(image[i] | (image[i + 1] << 8)));
    }
    return text;
}

void HoldingOutput::play(const std::uint8_t* wav_image, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    const int mine = static_cast<int>(played_.size());
    played_.push_back(spelled_text(wav_image, bytes));
    // Forgets a stop meant for an earlier playback, which would otherwise end this one at once.
    stop_requested_ = false;
    changed_.notify_all();
    // Playback number mine, counted from 0, needs released_ to be at least mine + 1, so a release
    // made ahead of time lets it straight through.
    changed_.wait(lock, [&] { return free_running_ || released_ > mine || stop_requested_; });
    if (!(free_running_ || released_ > mine)) {
        ++interrupted_;
    }
    // An interrupted playback uses up its own release. Without this, the next release() would go
    // to the one already over and leave the following one blocked.
    released_ = std::max(released_, mine + 1);
    ++ended_;
    changed_.notify_all();
}

void HoldingOutput::stop() {
    std::lock_guard lock(mutex_);
    // With nothing playing, a stop has no effect and is not kept for the next playback.
    if (ended_ < static_cast<int>(played_.size())) {
        stop_requested_ = true;
        changed_.notify_all();
    }
}

bool HoldingOutput::wait_for_playbacks(int count) {
    std::unique_lock lock(mutex_);
    // Counts playbacks begun, not ended, and gives false if too few have begun after ten seconds.
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return static_cast<int>(played_.size()) >= count; });
}

void HoldingOutput::release() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
}

void HoldingOutput::release_all() {
    std::lock_guard lock(mutex_);
    free_running_ = true;
    changed_.notify_all();
}

std::vector<std::string> HoldingOutput::played() {
    std::lock_guard lock(mutex_);
    return played_;
}

int HoldingOutput::interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

int HoldingOutput::playing() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(played_.size()) - ended_;
}
