/*
 * Builds mono 16-bit WAV images in memory, writes them to files, and gives each test an engine
 * working in a new folder under /tmp. SetUp makes that folder the current directory of the whole
 * process, so tests in one process must run one after another, and TearDown goes back to the old
 * one. A test can write its sounds, size the buffers with allocate, set the plan, render, and then
 * look at the samples or the trace.
 */
#pragma once
// Engines of their own in a temporary folder of their own, and small WAV files made on the spot.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/speech_engine.h"

namespace kivo_test {

// A negative data_size puts the true size in the header; any other goes in as given, so the header
// can lie about the samples behind it. For 50 samples the true size is 100 bytes, and passing 400
// claims 200 samples.
inline std::vector<std::uint8_t> wav_bytes(const std::vector<std::int16_t>& samples,
                                           std::uint32_t rate = 22050,
                                           std::int64_t data_size = -1) {
    std::uint32_t bytes = data_size < 0 ? static_cast<std::uint32_t>(samples.size() * 2)
                                        : static_cast<std::uint32_t>(data_size);
    const WavHeader header = pcm_wav_header(rate, 1, bytes);
    std::vector<std::uint8_t> out(header.bytes, header.bytes + wav_header_size);
    for (std::int16_t s : samples) {
        out.push_back(static_cast<std::uint8_t>(s));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

inline void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_wav(const std::string& path, const std::vector<std::int16_t>& samples,
                      std::uint32_t rate = 22050) {
    write_file(path, wav_bytes(samples, rate));
}

// n samples counting up from first, so every sample says where it came from.
inline std::vector<std::int16_t> ramp(int n, int first = 1) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(first + i);
    }
    return out;
}

// Each test runs in a fresh temporary folder, the engine's relative names resolving there.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_dir_ = std::filesystem::current_path();
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/kivo-engine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        trace_ = std::tmpfile();
        engine_ = std::make_unique<SpeechEngine>(nullptr);
        engine_->trace = trace_;
    }

    void TearDown() override {
        // The engine still points at the trace, so it goes before the file is closed; the process
        // leaves the folder before the folder is removed.
        engine_.reset();
        std::fclose(trace_);
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    SpeechEngine& engine() { return *engine_; }

    // Everything written to the engine's trace so far.
    std::string trace_text() {
        // Reading on to the end of the file leaves the position where the engine's next write
        // belongs, so the trace can be read in mid-test without spoiling it.
        std::fflush(trace_);
        std::string text;
        std::rewind(trace_);
        for (int c; (c = std::fgetc(trace_)) != EOF;) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

    // A new engine in the same folder, for tables of cases.
    void fresh_engine() {
        // Settings, tables and buffers set on the old engine go with it, so a test has to call
        // allocate again; the files in the folder stay.
        engine_ = std::make_unique<SpeechEngine>(nullptr);
        clear_trace();
    }

    void clear_trace() {
        std::fclose(trace_);
        trace_ = std::tmpfile();
        engine_->trace = trace_;
    }

    void allocate(std::int32_t output_length = 100000, std::int32_t work_length = 10000) {
        engine().settings.output_length = output_length;
        engine().settings.work_length = work_length;
        allocate_buffers(engine());
    }

    void set_row(int code, const char* file, SoundKind kind, int repeat = 1, float step = 0.1f) {
        SoundEntry& row = engine().sound.sound_table[code];
        std::snprintf(row.file_name, sizeof row.file_name, "%s", file);
        row.kind = kind;
        row.repeat_count = static_cast<std::uint8_t>(repeat);
        row.step = step;
    }

    // The plan needs room for one entry more than codes has, for the -1 that ends it; nothing here
    // checks that.
    void set_plan(const std::vector<SoundCode>& codes) {
        std::copy(codes.begin(), codes.end(), engine().buffers.plan);
        engine().buffers.plan[codes.size()] = -1;
    }

    // write_pos counts from the start of the buffer, lead included, so a write_pos equal to
    // lead_samples gives an empty vector.
    std::vector<std::int16_t> rendered() const {
        return {engine_->buffers.samples.get() + lead_samples,
                engine_->buffers.samples.get() + engine_->buffers.write_pos};
    }

    std::filesystem::path old_dir_;
    std::string dir_;
    std::FILE* trace_ = nullptr;
    std::unique_ptr<SpeechEngine> engine_;
};

}  // namespace kivo_test
