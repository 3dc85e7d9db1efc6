/*
 * Writes a small voice into a test's folder: a bare WAV header, the sound files, the tables that
 * refer to them and the configuration that ties these together. write_fixture_voice turns each
 * entry of fixture_sounds into a file through wav_bytes. The codes in the sounds table, the
 * numbers in the unit table and the order of the configuration's tokens must agree, because tests
 * work out plans and runs of samples from them.
 */
#include "fixture_voice.h"

#include <cstring>

#include "platform/wav_header.h"

// Every sample of the mono 16-bit image holds value, so a test can tell by the value which sound
// it hears. With samples 0 the result is the header alone.
std::string wav_bytes(int samples, std::int16_t value, std::uint32_t rate) {
    const WavHeader header = pcm_wav_header(rate, 1, static_cast<std::uint32_t>(samples) * 2);
    std::string bytes(reinterpret_cast<const char*>(header.bytes), wav_header_size);
    for (int i = 0; i < samples; ++i) {
        // The low byte goes first. The cast to unsigned keeps sign bits out of the shift: -300 is
        // 0xFED4, so D4 and then FE are appended.
        bytes += static_cast<char>(static_cast<std::uint16_t>(value) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
    }
    return bytes;
}

void write_fixture_voice(const TempFolder& folder, int utterance_length, int output_length) {
    folder.write("wavhdr.wav", wav_bytes(0, 0, 8000));
    for (const FixtureSound& sound : fixture_sounds) {
        folder.write(sound.file, wav_bytes(sound.samples, sound.value, sound.rate));
    }
    folder.write("sounds.txt",
                 "0 space.wav N  1 a.wav N  2 b.wav N  3 stop.wav N  4 v_period.wav T " +
                     std::to_string(fixture_tonal_repeats) + " 0.0  -1\n");
    // а, б, в in Windows-1251.
    folder.write("units.txt", "1 0\n\xE0 1 1\n\xE1 1 2\n\xE2 1 4\n. 1 3\nEND\n");
    folder.write("expansion.txt", "0 0\n");
    // A token's place is its meaning, counted from 1: utterance_length is token 8 and
    // output_length token 14. A token put in between shifts those after it and breaks tests that
    // change a token by its number.
    const std::string settings[] = {"0",
                                    "1.0",
                                    "0",
                                    "none.pak",
                                    "0",
                                    "0",
                                    "none_out.pak",
                                    std::to_string(utterance_length),
                                    "-1",
                                    "0",
                                    "0",
                                    "0",
                                    "1000",
                                    std::to_string(output_length),
                                    "sounds.txt",
                                    "units.txt",
                                    "0",
                                    "letter.txt",
                                    "0",
                                    "expansion.txt",
                                    "0",
                                    "spaces.txt",
                                    "0",
                                    "pairs.txt",
                                    "0",
                                    "abbreviations.txt",
                                    "0",
                                    "1.0",
                                    "1",
                                    "0",
                                    "ignored",
                                    "ignored",
                                    "render.wav",
                                    "1",
                                    "1"};
    std::string config;
    for (const std::string& token : settings) {
        config += token + "\n";
    }
    folder.write("osnova_kivo.txt", config);
}
