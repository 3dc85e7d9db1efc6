// render_plan on a long plan of tonal and plain sounds, from WAV files or with the package
// held, with and without timbre and transitions. Reports samples per second, multiples of
// real time at 22,050 Hz, and the heap allocations of one render (always 0).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "engine/speech_engine.h"
#include "tests/engine/counting_allocator.h"

namespace {

// The list gives the tonal sounds the numbers 0 to 39 and the plain ones 40 to 49. BenchVoice
// writes it and fill_plan draws from it, so both must keep to these two counts.
constexpr int tonal_sounds = 40;
constexpr int plain_sounds = 10;
constexpr int plan_length = 1000;
constexpr double sample_rate = 22050.0;

// The samples are 16-bit and mono, hence two bytes each in both the header's data size and the
// write itself: 90 samples make 180 bytes after the header.
void write_wav(const std::string& path, const std::vector<std::int16_t>& samples) {
    const WavHeader header =
        pcm_wav_header(22050, 1, static_cast<std::uint32_t>(samples.size() * 2));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.bytes), wav_header_size);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
}

// A voice of its own in a temporary folder: one pitch period per tonal sound, short noises.
class BenchVoice {
public:
    BenchVoice() {
        // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/kivo-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        // The list names its WAV files without a folder, and bench_engine opens list.txt the same
        // way, so the process has to stay in this folder while sounds are loaded.
        std::filesystem::current_path(dir_);
        std::string list;
        for (int i = 0; i < tonal_sounds; ++i) {
            // Lengths run from 90 to 219 samples and differ for all 40 sounds: i = 1 gives 127,
            // and i = 4 gives 90 + 148 % 130 = 108.
            int length = 90 + (i * 37) % 130;
            std::vector<std::int16_t> period(static_cast<std::size_t>(length));
            for (int t = 0; t < length; ++t) {
                double phase = 2 * M_PI * t / length;
                // The two sines together stay within 12000 either way, well inside 16 bits.
                period[static_cast<std::size_t>(t)] = static_cast<std::int16_t>(
                    9000 * std::sin(phase) + 3000 * std::sin(3 * phase + i));
            }
            std::string name = "t" + std::to_string(i) + ".wav";
            write_wav(name, period);
            list += std::to_string(i) + " " + name + " T " + std::to_string(3 + i % 6) + " " +
                    std::to_string(0.05 + 0.01 * (i % 10)) + "\n";
        }
        for (int i = 0; i < plain_sounds; ++i) {
            int length = 800 + 220 * i;
            std::vector<std::int16_t> noise(static_cast<std::size_t>(length));
            // A fixed seed per sound gives the same noise in every run, so that results can be
            // compared, yet a different noise for each sound.
            unsigned seed = 12345u + static_cast<unsigned>(i);
            for (auto& s : noise) {
                seed = seed * 1103515245u + 12345u;
                // The shift binds before the mask, so this takes 14 bits, 0 to 16383, and moves
                // them to -8192 to 8191.
                s = static_cast<std::int16_t>(static_cast<int>(seed >> 16 & 0x3fff) - 0x2000);
            }
            std::string name = "n" + std::to_string(i) + ".wav";
            write_wav(name, noise);
            list += std::to_string(tonal_sounds + i) + " " + name + " N\n";
        }
        list += "-1\n";
        // The unnamed stream is closed at the end of this statement, so the list is complete on
        // disk before anything reads it.
        std::ofstream("list.txt") << list;
    }

    ~BenchVoice() {
        // Steps out of the folder first, so that the process is not left in a deleted directory.
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

// Runs of tonal sounds broken now and then by a plain one, as a spoken text gives.
void fill_plan(SpeechEngine& engine) {
    for (int i = 0; i < plan_length; ++i) {
        // Every fifth entry is plain: i = 0 to 4 give 0, 13, 26, 39 and 40 + 28 % 10 = 48.
        engine.buffers.plan[i] =
            i % 5 == 4 ? tonal_sounds + (i * 7) % plain_sounds : (i * 13) % tonal_sounds;
    }
    // The closing -1 takes one more slot, so the plan buffer must hold at least 1001 entries.
    engine.buffers.plan[plan_length] = -1;
}

// The static voice is made at the first call and shared by all the configurations. The buffer
// lengths are set before allocate_buffers, and the plan is filled after it, once there is a buffer
// to write to.
std::unique_ptr<SpeechEngine> bench_engine(bool package, bool timbre, bool transitions) {
    static BenchVoice voice;
    auto engine = std::make_unique<SpeechEngine>(nullptr);
    engine->settings.output_length = 8000000;
    engine->settings.work_length = 10000;
    load_sound_list(*engine, "list.txt");
    if (package) {
        engine->sound.build_package_on = 1;
        build_package(*engine, "list.txt");
    }
    allocate_buffers(*engine);
    engine->settings.timbre_on = timbre;
    engine->settings.timbre_factor = 1.3f;
    engine->settings.transitions_off = !transitions;
    engine->settings.transition_step = 0.06f;
    fill_plan(*engine);
    return engine;
}

void BM_render_plan(benchmark::State& state) {
    auto engine = bench_engine(state.range(0) != 0, state.range(1) != 0, state.range(2) != 0);
    std::int64_t samples = 0;
    long allocations = 0;
    for (auto _ : state) {
        // Each render starts from a reset output, so write_pos less lead_samples is that render's
        // own length. The reset is timed but stays outside the allocation count.
        reset_output(*engine);
        kivo_test::start_counting_allocations();
        render_plan(*engine);
        allocations += kivo_test::stop_counting_allocations();
        benchmark::DoNotOptimize(engine->buffers.samples.get());
        samples += engine->buffers.write_pos - lead_samples;
    }
    // A full buffer may have cut the plan short, and the figures would then describe less speech
    // than they claim. Looking at the last render is enough, as all of them use the same plan.
    if (engine->buffers.write_pos >= engine->buffers.buffer_output_length) {
        state.SkipWithError("the render filled the whole buffer");
    }
    state.SetItemsProcessed(samples);
    // Samples over the rate are seconds of speech, and kIsRate divides them by the measured time:
    // 220,500 samples rendered in 0.1 s show as 100.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(samples) / sample_rate, benchmark::Counter::kIsRate);
    state.counters["samples_per_render"] =
        static_cast<double>(engine->buffers.write_pos - lead_samples);
    // The sum over all iterations, not a mean, so one allocation in any render shows up.
    state.counters["allocations"] = static_cast<double>(allocations);
}

// Two values for each of three switches make eight configurations, read back in this order as
// range(0) to range(2).
BENCHMARK(BM_render_plan)
    ->ArgNames({"package", "timbre", "transitions"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
