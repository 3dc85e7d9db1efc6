// sd_kivo as the server runs it: the time INIT takes to load the voice, and the time from the
// end of a SPEAK (its closing dot) to the first audio block the module sends back, for a
// sentence and for a 5,000-character text.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/sd_kivo/ssml_text.h"
#include "platform/utf8.h"
#include "tests/sd_kivo/module_process.h"
#include "tests/sd_kivo/rendered_speech.h"

namespace {

using Clock = std::chrono::steady_clock;

// 5,000 characters of ordinary sentences, as one message.
std::string long_text() {
    const std::u32string sentence = U"Днес времето е хубаво, а утре ще вали дъжд. ";
    std::u32string text;
    while (text.size() < 5000) {
        text += sentence;
    }
    text.resize(5000);
    std::string utf8;
    for (const char32_t c : text) {
        append_utf8(utf8, c);
    }
    return utf8;
}

std::filesystem::path module_config() {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("kivo_bench_sd_" + std::to_string(getpid()));
    std::ofstream(config) << "KivoVoiceFolder \"" << bundled_voice_folder() << "\"\n";
    return config;
}

std::unique_ptr<ModuleProcess> started_module() {
    const std::filesystem::path config = module_config();
    auto module = std::make_unique<ModuleProcess>(SD_KIVO_PATH, config.string());
    module->send("INIT\nAUDIO\naudio_output_method=server\n.\nSET\nvolume=0\nrate=0\n.\n");
    for (int i = 0; i < 5; ++i) {
        module->reply();
    }
    std::filesystem::remove(config);
    return module;
}

// INIT loads the default voice: from INIT to its answer, the module's start-up left out.
void BM_init_loads_the_voice(benchmark::State& state) {
    const std::filesystem::path config = module_config();
    for (auto _ : state) {
        ModuleProcess module(SD_KIVO_PATH, config.string());
        usleep(200000);  // its libraries are loaded meanwhile
        const auto sent = Clock::now();
        module.send("INIT\n");
        module.reply();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
    }
    std::filesystem::remove(config);
}

void first_audio_block(benchmark::State& state, const std::string& text) {
    auto module = started_module();
    const std::string speak = "SPEAK\n<speak>" + text + "</speak>\n";
    for (auto _ : state) {
        module->send(speak);
        module->reply();  // 202
        const auto sent = Clock::now();
        module->send(".\n");
        module->reply();  // 200 OK SPEAKING
        for (;;) {
            const std::optional<std::string> message = module->next_message();
            if (!message || message->rfind("705-", 0) == 0) {
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
        module->send("STOP\n");
        module->until_message_ends();
    }
    double characters = 0;
    for (const char byte : text) {
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    state.counters["characters"] = characters;
}

void BM_first_audio_sentence(benchmark::State& state) {
    first_audio_block(state, "Добър ден, как сте?");
}
void BM_first_audio_5000_characters(benchmark::State& state) {
    first_audio_block(state, long_text());
}

// The longest message speech-dispatcher hands over, all of it '&': goal under 100 ms.
void BM_read_ssml_8_MiB_of_ampersands(benchmark::State& state) {
    const std::string message(8u << 20, '&');
    for (auto _ : state) {
        std::vector<MessagePiece> pieces = read_ssml(message);
        benchmark::DoNotOptimize(pieces.data());
    }
}

BENCHMARK(BM_init_loads_the_voice)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_first_audio_sentence)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_ssml_8_MiB_of_ampersands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_first_audio_5000_characters)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
