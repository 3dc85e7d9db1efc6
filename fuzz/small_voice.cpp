/*
 * Writes a miniature voice of five sounds, with its tables, into a scratch folder and loads it
 * into the engine that fuzz_engine() hands out. small_voice_engine() asks small_voice_folder() for
 * the path, which makes the files on first use, and only then loads the voice. Both keep their
 * result in a function-local static, so files and engine are set up once per process, and later
 * callers share one engine with whatever state earlier inputs left in it.
 */
#include "small_voice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/voice_path.h"
#include "frontend/voice_loader.h"
#include "fuzz_engine.h"
#include "platform/wav_header.h"

namespace {

void write_file(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        // A short or failed write ends the run, so no harness goes on with half a voice.
        std::abort();
    }
    std::fclose(file);
}

std::string wav_file(int samples, std::int16_t value) {
    const WavHeader header = pcm_wav_header(22050, 1, static_cast<std::uint32_t>(samples) * 2);
    std::string bytes(reinterpret_cast<const char*>(header.bytes), wav_header_size);
    for (int i = 0; i < samples; ++i) {
        // Samples go out low byte first, as WAV requires. The cast to unsigned keeps the bit
        // pattern of negative values: -800 is 0xFCE0 and becomes E0 FC.
        bytes += static_cast<char>(static_cast<std::uint16_t>(value) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
    }
    return bytes;
}

// а, б, в, space and a full stop; в is a tonal period, so transitions are made too.
void write_small_voice(const std::string& folder) {
    const auto at = [&folder](const char* name) { return folder + "/" + name; };
    write_file(at("wavhdr.wav"), wav_file(0, 0));
    write_file(at("space.wav"), wav_file(40, 0));
    write_file(at("a.wav"), wav_file(30, 1000));
    write_file(at("b.wav"), wav_file(20, -800));
    write_file(at("stop.wav"), wav_file(60, 0));
    write_file(at("v.wav"), wav_file(25, 3000));
    write_file(at("sounds.txt"), "0 " + at("space.wav") + " N 1 " + at("a.wav") + " N 2 " +
                                     at("b.wav") + " N 3 " + at("stop.wav") + " N 4 " +
                                     at("v.wav") + " T 3 0.1 -1\n");
    // The last numbers of each row are indexes from sounds.txt: а gives 1, б 2, в 4 and the full
    // stop 3, while вв gives 4 twice. Renumbering a sound there means changing it here too.
    write_file(at("units.txt"), "1 0\n\xE0 1 1\n\xE1 1 2\n\xE2 1 4\n\xE2\xE2 2 4 4\n. 1 3\nEND\n");
    write_file(at("expansion.txt"), "0 0\n");
    write_file(at("osnova_kivo.txt"),
               "0 1.0 0 none.pak 0 0 none_out.pak 300 -1 0 0 0 2000 60000 " + at("sounds.txt") +
                   " " + at("units.txt") + " 0 letter.txt 0 " + at("expansion.txt") +
                   " 0 spaces.txt 0 pairs.txt 0 abbreviations.txt 0 1.0 1 0 ignored ignored "
                   "render.wav 0 0\n");
}

}  // namespace

const char* small_voice_folder() {
    // A plain array: it outlives the removal at exit, which a string would not.
    static char folder[] = "/tmp/kivo-fuzz-voice-XXXXXX";
    static const bool written = [] {
        // mkdtemp replaces the X characters in place, so the array must stay writable.
        if (!mkdtemp(folder)) {
            std::abort();
        }
        write_small_voice(folder);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    return written ? folder : nullptr;
}

SpeechEngine& small_voice_engine() {
    static SpeechEngine& engine = []() -> SpeechEngine& {
        SpeechEngine& loaded = fuzz_engine();
        if (!set_voice_folder(loaded, small_voice_folder()) || !load_voice(loaded)) {
            std::abort();
        }
        allocate_buffers(loaded);
        loaded.settings.play = 0;
        loaded.settings.write_wav = 0;
        return loaded;
    }();
    return engine;
}
