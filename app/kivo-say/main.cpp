// kivo-say: speaks a text with the КИВО synthesizer, writes it to one WAV file, or prints the
// sound codes of its utterances.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kivo-say/command_line.h"
#include "app/kivo-say/wav_collector.h"
#include "engine/speech_engine.h"
#include "frontend/speak_utterance.h"
#include "frontend/utterance_splitter.h"
#include "frontend/voice_folder.h"
#include "frontend/voice_loader.h"
#include "platform/alsa/alsa_sound_output.h"
#include "platform/cp1251.h"

namespace fs = std::filesystem;

namespace {

constexpr int exit_usage = 2;
constexpr int exit_failure = 1;

int fail(const std::string& message) {
    std::cerr << "kivo-say: " << message << "\n";
    return exit_failure;
}

std::optional<std::string> read_all(std::FILE* file) {
    std::string bytes;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    return std::ferror(file) ? std::nullopt : std::optional(bytes);
}

std::optional<std::string> read_text(const std::string& path) {
    if (path.empty() || path == "-") {
        return read_all(stdin);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text = read_all(file);
    std::fclose(file);
    return text;
}

// "a", "b", ... with each name as seen from the voice folder.
std::string quoted_names(const fs::path& voice, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\"" : ", \"") + (voice / name).string() + "\"";
    }
    return text;
}

void print_plan(const SpeechEngine& engine, bool& first_piece) {
    for (int k = 0; k < plan_capacity && engine.plan[k] >= 0; ++k) {
        std::fputs(first_piece ? "" : " ", stdout);
        std::fprintf(stdout, "%d", static_cast<int>(engine.plan[k]));
        first_piece = false;
    }
}

// Each utterance exactly as the speaking thread cuts the text, without its requests.
template <class SpeakOne>
void for_each_utterance(SpeechEngine& engine, const std::string& text, SpeakOne speak_one) {
    UtteranceScan scan{text};
    std::string_view utterance;
    while (next_utterance(scan, engine.utterance_length, {}, utterance)) {
        speak_one(utterance);
    }
}

// The command line's settings over the voice's, as the voice menus set them.
void apply_settings(SpeechEngine& engine, const SayOptions& options) {
    if (options.speed) {
        engine.speed_on = 1;
        engine.speed_factor = *options.speed;
    }
    if (options.timbre) {
        engine.timbre_on = 1;
        engine.Tembre = *options.timbre;
    }
    if (options.utterance_length) {
        engine.utterance_length = *options.utterance_length;
    }
}

int print_plans(SpeechEngine& engine, const std::string& text) {
    for_each_utterance(engine, text, [&](std::string_view utterance) {
        bool first_piece = true;
        plan_utterance(engine, utterance, [&](SpeechEngine& e) { print_plan(e, first_piece); });
        std::fputc('\n', stdout);
    });
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the plan");
}

int write_speech(SpeechEngine& engine, const std::string& text, const fs::path& output_path) {
    WavCollector collector;
    engine.sound_output = &collector;
    engine.write_wav = 0;
    engine.play = 1;
    for_each_utterance(engine, text,
                       [&](std::string_view utterance) { speak_utterance(engine, utterance); });
    engine.sound_output = nullptr;
    if (!collector.write(output_path, engine.wav_header)) {
        return fail("cannot write \"" + output_path.string() + "\"");
    }
    return 0;
}

int play_speech(SpeechEngine& engine, const std::string& text) {
    AlsaSoundOutput sound_output;
    engine.sound_output = &sound_output;
    engine.play = 1;
    for_each_utterance(engine, text,
                       [&](std::string_view utterance) { speak_utterance(engine, utterance); });
    engine.sound_output = nullptr;
    return sound_output.device_failed() ? exit_failure : 0;  // its warning has said why
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<SayOptions> parsed =
        parse_say_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::cerr << "kivo-say: " << error << "\n" << say_usage;
        return exit_usage;
    }
    const SayOptions& options = *parsed;
    if (options.help) {
        std::cout << say_usage;
        return 0;
    }
    if (options.version) {
        std::cout << "kivo-say " KIVO_VERSION "\n";
        return 0;
    }

    std::optional<std::string> text = read_text(options.input_path);
    if (!text) {
        return fail("cannot read \"" + options.input_path + "\"");
    }
    if (options.utf8) {
        *text = utf8_to_cp1251(*text);
    }
    const fs::path output_path = options.output_path;

    std::optional<fs::path> voice = find_voice_folder(options.voice_dir);
    if (!voice) {
        return fail(options.voice_dir.empty()
                        ? "cannot find a voice folder holding " + std::string(voice_config_name)
                        : "cannot enter the voice folder \"" + options.voice_dir + "\"");
    }
    auto engine = std::make_unique<SpeechEngine>(options.trace ? stderr : nullptr, voice->c_str());
    std::vector<std::string> unopened_tables;
    if (!load_voice(*engine, &unopened_tables)) {
        return fail("cannot load the voice: cannot open \"" +
                    (*voice / voice_config_name).string() + "\"");
    }
    if (options.trace) {
        std::fputc('\n', stderr);  // ends the last trace line
    }
    if (!unopened_tables.empty()) {
        return fail("cannot load the voice: cannot open " + quoted_names(*voice, unopened_tables));
    }

    apply_settings(*engine, options);
    if (options.plan_only) {
        return print_plans(*engine, *text);
    }
    allocate_buffers(*engine);
    if (!output_path.empty()) {
        return write_speech(*engine, *text, output_path);
    }
    return play_speech(*engine, *text);
}
