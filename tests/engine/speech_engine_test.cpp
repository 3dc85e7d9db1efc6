/*
 * Checks the state of a new engine, the WAV header it reads when constructed, and the life of its
 * sample buffers: allocate, reset, release. The sizes recorded at allocation, not the current
 * settings, describe the buffers until they are released. A reset moves the write position back to
 * lead_samples and clears the samples before it, which is why the output buffer is never allocated
 * smaller than that.
 */
#include "engine/speech_engine.h"

#include <algorithm>
#include <cstring>

#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

using EngineObject = EngineTest;

TEST_F(EngineObject, StartsWithItsDefaultsAndNoBuffers) {
    const SpeechEngine& e = engine();
    // The write position starts behind the lead even though no buffer exists yet.
    EXPECT_EQ(e.buffers.write_pos, lead_samples);
    EXPECT_EQ(e.settings.periods, -1);
    EXPECT_EQ(e.settings.timbre_factor, -1.0f);
    EXPECT_EQ(e.settings.speed_factor, 1.0f);
    EXPECT_EQ(e.settings.utterance_length, 300);
    EXPECT_EQ(e.settings.output_length, 1000000);
    EXPECT_EQ(e.settings.work_length, 10000);
    EXPECT_EQ(e.text.max_text_length, 10000);
    for (const Flag* flag :
         {&e.text.space_rule_on, &e.text.expansion_rule_on, &e.text.letter_rule_on,
          &e.text.pair_rule_on, &e.text.abbreviation_rule_on, &e.settings.write_wav,
          &e.settings.play, &e.settings.transitions_off, &e.settings.speed_on,
          &e.settings.transition_scale_on, &e.sound.build_package_on, &e.sound.save_package,
          &e.sound.load_package, &e.settings.timbre_on}) {
        EXPECT_EQ(*flag, 0);
    }
    EXPECT_EQ(e.buffers.samples, nullptr);
    EXPECT_EQ(e.sound.package.store, nullptr);
    EXPECT_FALSE(package_held(e));
}

TEST_F(EngineObject, MissingTemplateGivesCanonicalMonoPcmHeader) {
    const std::vector<std::uint8_t> expected = wav_bytes({}, 22050);
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes, expected.data(), wav_header_size), 0);
}

TEST_F(EngineObject, TemplateIsReadAtConstructionAndTraced) {
    std::vector<std::uint8_t> bytes = wav_bytes({1, 2, 3}, 8000);
    write_file("wavhdr.wav", bytes);
    std::FILE* out = std::tmpfile();
    // The template is read in the constructor, so the file has to be in place before this engine
    // is made.
    auto fresh = std::make_unique<SpeechEngine>(out);
    EXPECT_EQ(std::memcmp(fresh->wav_header.bytes, bytes.data(), wav_header_size), 0);
    EXPECT_EQ(fresh->trace, out);
    // Rewinding is also what allows the stream to be read after it was written.
    std::rewind(out);
    char line[64] = {};
    // One byte is left unread so that the zeroed array still ends the string.
    EXPECT_EQ(std::fread(line, 1, sizeof line - 1, out), 28u);
    std::fclose(out);
    EXPECT_STREQ(line, "\nZaredi_WAV_HDR - wavhdr.wav");
    EXPECT_EQ(SpeechEngine().trace, stdout);  // by default the trace goes to standard output
}

TEST_F(EngineObject, ShortTemplateReplacesOnlyItsBytes) {
    write_file("short.wav", {'X', 'Y', 'Z'});
    WavHeader before = engine().wav_header;
    load_wav_header(engine(), "short.wav");
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes, "XYZ", 3), 0);
    // The header is not cleared before loading: three bytes are replaced and the other 41 of its
    // 44 stay.
    EXPECT_EQ(std::memcmp(engine().wav_header.bytes + 3, before.bytes + 3, 41), 0);
    EXPECT_EQ(trace_text(), "\nZaredi_WAV_HDR - short.wav");
}

TEST_F(EngineObject, ResetBeforeAllocationOnlyMovesTheWritePosition) {
    engine().buffers.write_pos = 500;
    // There are no samples to clear yet, so the reset must not write through the null pointer.
    reset_output(engine());
    EXPECT_EQ(engine().buffers.write_pos, lead_samples);
    EXPECT_EQ(engine().buffers.samples, nullptr);
}

TEST_F(EngineObject, ResetClearsExactlyTheFirst44Samples) {
    allocate(100, 10);
    std::fill_n(engine().buffers.samples.get(), 100, static_cast<std::int16_t>(7));
    // Samples 44 to 89 lie before this position and must keep their 7: a reset clears the lead,
    // not everything written so far.
    engine().buffers.write_pos = 90;
    reset_output(engine());
    EXPECT_EQ(engine().buffers.write_pos, lead_samples);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(engine().buffers.samples[i], i < lead_samples ? 0 : 7) << i;
    }
}

TEST_F(EngineObject, BuffersKeepTheSizesOfTheirAllocation) {
    allocate(5000, 321);
    EXPECT_EQ(engine().buffers.buffer_output_length, 5000);
    EXPECT_EQ(engine().buffers.buffer_work_length, 321);
    std::int16_t* samples = engine().buffers.samples.get();
    engine().settings.output_length = 9000000;  // as a reload would
    engine().settings.work_length = 99999;
    // With buffers already held this call changes nothing. Code that checks bounds must use the
    // recorded 5000, since the setting now says 9000000.
    allocate_buffers(engine());
    EXPECT_EQ(engine().buffers.samples.get(), samples);
    EXPECT_EQ(engine().buffers.buffer_output_length, 5000);
    EXPECT_EQ(engine().buffers.buffer_work_length, 321);
    for (const auto& buffer : engine().buffers.work_buffers) {
        EXPECT_NE(buffer, nullptr);
    }
    release_buffers(engine());
    EXPECT_EQ(engine().buffers.samples, nullptr);
    EXPECT_EQ(engine().buffers.buffer_output_length, 0);
    EXPECT_EQ(engine().buffers.buffer_work_length, 0);
}

// New buffers are zero even where the memory they take held samples before: their first and
// last pages in part, the whole pages between.
TEST_F(EngineObject, BuffersComeZeroedOverMemoryThatHeldSamples) {
    // With 4096-byte pages, 50 samples fit within one page, 4099 take two pages and 6 bytes, and
    // 300001 span many whole pages.
    for (std::int32_t length : {50, 4099, 300001}) {
        SCOPED_TRACE(length);
        // The second round can be given the memory that the first one filled and released, which
        // is where old samples would show.
        for (int round = 0; round < 2; ++round) {
            allocate(length, length / 3);
            const auto all_zero = [](const std::int16_t* samples, std::int32_t count) {
                return std::all_of(samples, samples + count, [](std::int16_t s) { return s == 0; });
            };
            EXPECT_TRUE(all_zero(engine().buffers.samples.get(), length));
            for (const auto& buffer : engine().buffers.work_buffers) {
                EXPECT_TRUE(all_zero(buffer.get(), length / 3));
            }
            // The buffers are released dirty on purpose; zeroing is the task of the allocation,
            // not of the release.
            std::fill_n(engine().buffers.samples.get(), length, std::int16_t{0x5555});
            for (const auto& buffer : engine().buffers.work_buffers) {
                std::fill_n(buffer.get(), length / 3, std::int16_t{-7});
            }
            release_buffers(engine());
        }
    }
}

TEST_F(EngineObject, OutputBufferAlwaysHoldsTheHeaderArea) {
    // The output length 10 is raised to lead_samples and the work length -5 to 0.
    allocate(10, -5);
    EXPECT_EQ(engine().buffers.buffer_output_length, lead_samples);
    EXPECT_EQ(engine().buffers.buffer_work_length, 0);
    // A reset writes all 44 lead samples, which would run past the end of a buffer of 10.
    reset_output(engine());
    EXPECT_EQ(engine().buffers.samples[43], 0);
}

}  // namespace
}  // namespace kivo_test
