/*
 * Exercises plan rendering from sound codes to the 16-bit sample buffer, and on to a WAV file or a
 * player, plus the gain applied to samples. The fixture lists three short sounds of known length,
 * and its render helper restarts the output, stores a plan, renders it and returns the samples
 * added after the silent lead. Expected sizes are therefore sums of sound lengths times repeats,
 * with the lead counted separately wherever a file or a played image is measured. RecordingOutput
 * stands in for the player, so plans cut into parts can be joined again and compared with an uncut
 * render. The gain tests need no engine and run without the fixture.
 */
#include "engine/renderer.h"
#include "engine/stress_sound.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sound_output.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// Records what it was asked to play (the playback itself is tested through ALSA).
class RecordingOutput : public SoundOutput {
public:
    // The bytes are copied because the same sample buffer is filled again for the next part or
    // render, which would change an image kept by pointer.
    void play(const std::uint8_t* wav_image, std::size_t bytes) override {
        images.emplace_back(wav_image, wav_image + bytes);
    }
    void stop() override {}
    // One entry for each play call, in order, so the size of this vector is the number of parts.
    std::vector<std::vector<std::uint8_t>> images;
};

class Renderer : public EngineTest {
protected:
    // Row 1 gives 5 x 10 = 50 samples, row 2 gives 7 and row 3 gives 2 x 6 = 12; the sums in the
    // tests below are built from these three numbers. Transitions are off here, so a test that
    // wants them must turn them on.
    void SetUp() override {
        EngineTest::SetUp();
        write_wav("t.wav", ramp(10));
        write_wav("u.wav", ramp(6, 50));
        write_wav("n.wav", ramp(7, -20));
        set_row(1, "t.wav", sound_kind_t, 5);
        set_row(2, "n.wav", sound_kind_n);
        set_row(3, "u.wav", sound_kind_t, 2);
        allocate();
        reset_output(engine());
        engine().settings.transitions_off = 1;
    }

    // The output is reset first, so a test may call this repeatedly with each result starting from
    // zero. When a plan is played in parts, the value covers the last part only, since write_pos
    // starts over for each one.
    std::int32_t render(const std::vector<SoundCode>& codes) {
        reset_output(engine());
        set_plan(codes);
        render_plan(engine());
        return engine().buffers.write_pos - lead_samples;
    }
};

// The count starts from repeat_count, or from periods when that is positive: 2 x 1.5 = 3, while 0
// and -1 leave the row's 5. Speed multiplies and timbre divides, and the fraction is dropped: 5 /
// 2.1 = 2.38 gives 2. A result of zero or a fraction such as 5 x 0.17 = 0.85 becomes 1, as does
// NaN, yet a negative speed keeps its sign and gives -10. Timbre factors of zero or below are
// ignored, and a product too large for an int stops at 2147483647.
TEST_F(Renderer, TonalRepeatCounts) {
    struct Case {
        int repeat;
        int periods;
        int speed_on;
        float speed;
        int timbre_on;
        float tembre;
        int expected;
    };
    const Case cases[] = {
        {5, -1, 0, 1.0f, 0, 1.0f, 5},
        {0, -1, 0, 1.0f, 0, 1.0f, 1},
        {5, -1, 1, 0.17f, 0, 1.0f, 1},
        {5, 2, 1, 1.5f, 0, 1.0f, 3},
        {5, 0, 0, 1.0f, 0, 1.0f, 5},
        {5, -1, 0, 1.0f, 1, 2.1f, 2},
        {5, -1, 0, 1.0f, 1, 0.5f, 10},
        {5, -1, 0, 1.0f, 1, 1.0f, 5},
        {4, -1, 0, 1.0f, 1, 0.8f, 5},   // 1 / 0.8f in single precision is 1.25 exactly
        {11, -1, 0, 1.0f, 1, 1.1f, 9},  // 11 / 1.1f is 9.9999998
        {5, -1, 1, -2.0f, 0, 1.0f, -10},
        {5, -1, 1, NAN, 0, 1.0f, 1},
        {5, -1, 0, 1.0f, 1, -1.0f, 5},
        {5, -1, 0, 1.0f, 1, 0.0f, 5},
        {5, -1, 1, 1e30f, 0, 1.0f, 2147483647},
    };
    for (const Case& c : cases) {
        // The row is a local one and never enters the sound table, so the fixture's rows keep
        // their counts.
        SoundEntry row;
        row.kind = sound_kind_t;
        row.repeat_count = static_cast<std::uint8_t>(c.repeat);
        engine().settings.periods = c.periods;
        engine().settings.speed_on = c.speed_on;
        engine().settings.speed_factor = c.speed;
        engine().settings.timbre_on = c.timbre_on;
        engine().settings.timbre_factor = c.tembre;
        EXPECT_EQ(tonal_repeat_count(engine(), row), c.expected)
            << c.repeat << " " << c.periods << " " << c.speed << " " << c.tembre;
    }
}

TEST_F(Renderer, PlainSoundsOnceTonalSoundsRepeated) {
    EXPECT_EQ(render({2}), 7);
    EXPECT_EQ(render({1, 2, 1}), 5 * 10 + 7 + 5 * 10);
    const std::vector<std::int16_t> samples = rendered();
    // The first tonal sound takes samples 0 to 49, so the plain one must lie at 50 to 56,
    // unchanged.
    EXPECT_EQ(std::vector<std::int16_t>(samples.begin() + 50, samples.begin() + 57), ramp(7, -20));
    engine().settings.timbre_on = 1;
    engine().settings.timbre_factor = 2.0f;
    EXPECT_EQ(render({2}), 7);  // plain sounds are never resampled
    EXPECT_EQ(rendered(), ramp(7, -20));
}

TEST_F(Renderer, CodesOutsideTheTableOrNeverListedAddNothing) {
    // Code 150 lies past the table and 77 has an empty row, so only the two plain sounds count: 7
    // + 7 = 14.
    EXPECT_EQ(render({150, 2, 77, 2}), 14);
    // The plan is filled by hand to its last slot, so the renderer has to stop at plan_capacity by
    // itself rather than at an end marker.
    engine().buffers.plan[0] = 2;
    for (int i = 1; i < plan_capacity; ++i) {
        engine().buffers.plan[i] = 99;  // an unlisted row, and no end marker at all
    }
    // The previous render left write_pos after its own samples; without this reset the new sounds
    // would be counted on top of them.
    reset_output(engine());
    render_plan(engine());
    EXPECT_EQ(engine().buffers.write_pos, lead_samples + 7);
}

TEST_F(Renderer, TransitionsJoinOnlyTwoTonalSounds) {
    engine().settings.transitions_off = 0;
    engine().settings.transition_step = 0.5f;  // S = 1: two periods of 10 then 6 samples
    EXPECT_EQ(render({1, 3}), 50 + 16 + 12);
    // The plain sound between the two tonal ones removes the 16 transition samples, so the sum is
    // 69 and not 85.
    EXPECT_EQ(render({1, 2, 3}), 50 + 7 + 12);
    EXPECT_EQ(render({3}), 12);
    engine().settings.transitions_off = 1;
    EXPECT_EQ(render({1, 3}), 50 + 12);
}

TEST_F(Renderer, EmptyPlanWritesA132ByteFile) {
    std::strcpy(engine().settings.output_path, "out.wav");
    engine().settings.write_wav = 1;
    render({});
    std::vector<std::uint8_t> file = read_file("out.wav");
    // The header takes 44 bytes and the silent lead 88, which is 44 samples of two bytes. The
    // field at offset 40 holds the data size, and the one at offset 4 the file size less 8, so 132
    // - 8 = 124.
    ASSERT_EQ(file.size(), 132u);
    EXPECT_EQ(read_le32(file.data() + 40), 88u);
    EXPECT_EQ(read_le32(file.data() + 4), 124u);
    EXPECT_TRUE(std::all_of(file.begin() + wav_header_size, file.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

// For 57 rendered samples the buffer holds 44 + 57 = 101 samples, or 202 bytes. The file puts its
// header in front of them and has 246 bytes, while the played image has its header inside them and
// stays at 202. The two headers therefore state different data sizes, 202 and 202 - 44 = 158.
TEST_F(Renderer, WrittenAndPlayedSizes) {
    RecordingOutput output;
    engine().sound_output = &output;
    std::strcpy(engine().settings.output_path, "out.wav");
    engine().settings.write_wav = 1;
    engine().settings.play = 1;
    render({1, 2});
    const std::uint32_t bytes = static_cast<std::uint32_t>(engine().buffers.write_pos) * 2;
    std::vector<std::uint8_t> file = read_file("out.wav");
    ASSERT_EQ(file.size(), wav_header_size + bytes);
    EXPECT_EQ(read_le32(file.data() + 40), bytes);
    EXPECT_EQ(read_le32(file.data() + 4), bytes + 36);
    EXPECT_EQ(std::memcmp(file.data() + wav_header_size + 2 * lead_samples, rendered().data(),
                          bytes - 2 * lead_samples),
              0);

    ASSERT_EQ(output.images.size(), 1u);
    const std::vector<std::uint8_t>& image = output.images[0];
    ASSERT_EQ(image.size(), bytes);
    EXPECT_EQ(read_le32(image.data() + 40), bytes - wav_header_size);
    EXPECT_EQ(read_le32(image.data() + 4), bytes - wav_header_size + 36);
    EXPECT_EQ(std::memcmp(image.data(), "RIFF", 4), 0);
    // The header now lies over the buffer's first 22 samples.
    EXPECT_EQ(std::memcmp(engine().buffers.samples.get(), image.data(), wav_header_size), 0);
    // Comparison starts at byte 88 because the header covers the first 44 bytes of the lead and
    // the remaining 44 are silence; the sounds begin after both.
    EXPECT_EQ(std::memcmp(image.data() + 88, rendered().data(), bytes - 88), 0);
}

// The 88 bytes of lead are half header and half silence, so the data size is 44 bytes, or 22
// samples.
TEST_F(Renderer, EmptyPlanPlays22SilentSamples) {
    RecordingOutput output;
    engine().sound_output = &output;
    engine().settings.play = 1;
    render({});
    ASSERT_EQ(output.images.size(), 1u);
    EXPECT_EQ(output.images[0].size(), 88u);
    EXPECT_EQ(read_le32(output.images[0].data() + 40), 44u);
    engine().sound_output = nullptr;
    render({});  // no player: nothing to play, nothing goes wrong
}

TEST_F(Renderer, OutputHeaderIsTheTemplateUntilASoundIsRead) {
    write_file("wavhdr.wav", wav_bytes({}, 11025));
    // A new engine has none of the fixture's rows or buffers, so both are set up again here, after
    // the template header has been written for it to find.
    fresh_engine();
    allocate();
    set_row(1, "t.wav", sound_kind_t, 1);  // t.wav was written at 22,050 Hz
    std::strcpy(engine().settings.output_path, "out.wav");
    engine().settings.write_wav = 1;
    render({});
    // Offset 24 of a WAV header is the sample rate. An empty plan reads no sound, so the
    // template's 11,025 is still there; rendering code 1 then replaces it with the rate of t.wav.
    EXPECT_EQ(read_le32(read_file("out.wav").data() + 24), 11025u);
    render({1});
    EXPECT_EQ(read_le32(read_file("out.wav").data() + 24), 22050u);
}

TEST_F(Renderer, UnwritableOutputPathWarnsOnce) {
    std::strcpy(engine().settings.output_path, "no-such-folder/out.wav");
    engine().settings.write_wav = 1;
    testing::internal::CaptureStderr();
    render({1});
    render({1});
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine().buffers.write_pos, lead_samples + 50);  // the render itself is unaffected
    EXPECT_NE(warnings.find("no-such-folder/out.wav"), std::string::npos);
    // The first and the last place where the path occurs are the same, so two renders gave one
    // warning.
    EXPECT_EQ(warnings.find("no-such-folder/out.wav"), warnings.rfind("no-such-folder/out.wav"));
    EXPECT_FALSE(write_wav_file(engine()));
}

// Each part's rendered samples, [lead_samples, write_pos) of its render, one after the other.
std::vector<std::int16_t> played_samples(const RecordingOutput& output) {
    std::vector<std::int16_t> samples;
    for (const std::vector<std::uint8_t>& image : output.images) {
        // Byte 88 is where the 44 lead samples end, in each part and not just the first, so no
        // silence or header gets between the joined parts.
        for (std::size_t at = 88; at + 1 < image.size(); at += 2) {
            // The low byte comes first. The shift binds tighter than the or, and the cast restores
            // the sign: bytes EC FF give 65516, which becomes -20.
            samples.push_back(static_cast<std::int16_t>(image[at] | image[at + 1] << 8));
        }
    }
    return samples;
}

// With 200 samples in the buffer and 44 taken by the lead, a part has room for 156. Three sounds
// of 50 would fit, but a transition of about 100 periods of 10 samples would not, so a join
// between tonal sounds starts a new part and its transition is dropped. Plain sounds need no
// transition and are packed until the next would not fit: 22 x 7 = 154, which leaves 5 of the 27
// for a second part.
TEST_F(Renderer, OverLongPlansArePlayedInPartsThatStayInsideTheBuffer) {
    release_buffers(engine());
    allocate(200, 100);
    engine().settings.transitions_off = 0;
    engine().settings.transition_step =
        0.01f;  // transitions of about 100 periods, longer than a part
    RecordingOutput output;
    engine().sound_output = &output;
    engine().settings.play = 1;
    struct Case {
        std::vector<SoundCode> plan;
        std::size_t parts;
        std::size_t samples;
    } cases[] = {
        {{1, 1, 1, 1}, 4, 4 * 50},  // every transition would fill a part: none is made
        {std::vector<SoundCode>(27, 2), 2, 27 * 7},  // 22 sounds fit in a part
        {{1, 3, 1, 3}, 4, 2 * 50 + 2 * 12},
        {{2, 1, 3, 1}, 3, 7 + 50 + 12 + 50},  // 2 then 1 fit, the joining transition not
    };
    for (const Case& c : cases) {
        output.images.clear();
        render(c.plan);
        EXPECT_EQ(output.images.size(), c.parts) << c.plan.size();
        EXPECT_EQ(played_samples(output).size(), c.samples) << c.plan.size();
        for (const std::vector<std::uint8_t>& image : output.images) {
            EXPECT_LE(image.size(), 200u * 2);
        }
    }
    // A sound larger than the whole buffer is cut at its end; the next one starts a new part.
    engine().settings.speed_on = 1;
    // The repeat count stops at the largest int, so this sound can end only where the buffer does,
    // after 200 - 44 = 156 samples.
    engine().settings.speed_factor = 1e30f;
    output.images.clear();
    render({1, 2});
    ASSERT_EQ(output.images.size(), 2u);
    EXPECT_EQ(output.images[0].size(), 200u * 2);
    EXPECT_EQ(played_samples(output).size(), 156u + 7);
    // The write position belongs to the last part, which holds just the plain sound.
    EXPECT_EQ(engine().buffers.write_pos, lead_samples + 7);
}

class RendererParts : public Renderer {
protected:
    // What a render of plan plays with a sample buffer of output_length, and in how many parts.
    std::vector<std::int16_t> played(const std::vector<SoundCode>& plan, std::int32_t output_length,
                                     std::size_t& parts) {
        // The buffers in use are released before others of the requested length are allocated, so
        // one test can render the same plan with a large and a small buffer.
        release_buffers(engine());
        allocate(output_length, 1000);
        RecordingOutput output;
        engine().sound_output = &output;
        engine().settings.play = 1;
        render(plan);
        // The recorder is a local object, so the engine must let go of it before this method
        // returns.
        engine().sound_output = nullptr;
        parts = output.images.size();
        for (const std::vector<std::uint8_t>& image : output.images) {
            EXPECT_LE(image.size(), static_cast<std::size_t>(output_length) * 2);
        }
        return played_samples(output);
    }

    // Thirty sounds, some 2,000-sample buffers' worth; a and b alternate, c comes between.
    static std::vector<SoundCode> long_plan(SoundCode a, SoundCode b, SoundCode c) {
        std::vector<SoundCode> plan;
        for (int i = 0; i < 30; ++i) {
            // Sound c takes places 3, 10, 17 and 24, leaving 13 each of a and b. It replaces a
            // sound rather than shifting the rest, so the same sound stands on both sides of it:
            // a, c, a at places 2 to 4.
            plan.push_back(i % 7 == 3 ? c : i % 2 == 0 ? a : b);
        }
        return plan;
    }
};

// The plan comes to 13 x 300 + 13 x 170 + 4 x 450 = 7,910 samples, against 1,956 usable ones in a
// part. Without transitions, cutting must lose and repeat nothing, so the joined parts equal the
// uncut render exactly.
TEST_F(RendererParts, PlainSoundsPlayedInPartsAreTheWholeRender) {
    write_wav("p.wav", ramp(300, 1));
    write_wav("q.wav", ramp(170, 1000));
    write_wav("r.wav", ramp(450, -3000));
    set_row(10, "p.wav", sound_kind_n);
    set_row(11, "q.wav", sound_kind_n);
    set_row(12, "r.wav", sound_kind_n);
    const std::vector<SoundCode> plan = long_plan(10, 11, 12);
    std::size_t parts = 0;
    const std::vector<std::int16_t> whole = played(plan, 100000, parts);
    ASSERT_EQ(parts, 1u);
    const std::vector<std::int16_t> in_parts = played(plan, 2000, parts);
    EXPECT_GE(parts, 4u);
    EXPECT_EQ(in_parts, whole);
}

TEST_F(RendererParts, TonalSoundsPlayedInPartsLoseOnlyTransitionsAcrossTheCuts) {
    // The sounds' values are never those of a transition, which mixes two of them.
    write_wav("a.wav", std::vector<std::int16_t>(100, 1000));
    write_wav("b.wav", std::vector<std::int16_t>(100, 2000));
    write_wav("m.wav", std::vector<std::int16_t>(250, 5000));
    set_row(20, "a.wav", sound_kind_t, 3);
    set_row(21, "b.wav", sound_kind_t, 3);
    set_row(22, "m.wav", sound_kind_n);
    engine().settings.transitions_off = 0;
    engine().settings.transition_step = 0.25f;  // four periods of 100 samples
    const std::vector<SoundCode> plan = long_plan(20, 21, 22);
    // The bounds are strict so that the sounds' own 1000 and 2000 stay; the plain sound's 5000
    // lies outside them too.
    auto is_transition = [](std::int16_t s) { return s > 1000 && s < 2000; };
    auto without_transitions = [&](std::vector<std::int16_t> samples) {
        std::erase_if(samples, is_transition);
        return samples;
    };
    std::size_t parts = 0;
    const std::vector<std::int16_t> whole = played(plan, 100000, parts);
    const std::vector<std::int16_t> in_parts = played(plan, 2000, parts);
    EXPECT_GE(parts, 4u);
    EXPECT_EQ(without_transitions(in_parts), without_transitions(whole));
    const std::size_t left_out = whole.size() - in_parts.size();
    // The missing samples must be a multiple of 400, since a transition is left out whole or not
    // at all. At most one can go at each cut, and there is one cut fewer than there are parts.
    EXPECT_EQ(left_out % 400, 0u);
    EXPECT_GE(left_out / 400, 1u);
    EXPECT_LT(left_out / 400, parts);
}

TEST_F(Renderer, NothingHappensWithoutBuffers) {
    release_buffers(engine());
    // A file and a path are asked for, so output would show up on disk if rendering went past the
    // check for buffers.
    engine().settings.write_wav = 1;
    std::strcpy(engine().settings.output_path, "out.wav");
    set_plan({1, 2});
    render_plan(engine());
    EXPECT_FALSE(std::filesystem::exists("out.wav"));
}

// A stressed vowel's gain, up to the 4 a stress file may give, on the loudest samples.
TEST(StressGain, EveryGainKeepsSamplesInsideTheRangeAndRoundsToNearest) {
    struct Case {
        float gain;
        std::int16_t in;
        std::int16_t out;
    };
    // Products are rounded, not truncated: -1001 x 0.9 = -900.9 gives -901. Those outside 16 bits
    // stop at the limit, so 20000 x 2 gives 32767 instead of wrapping to a negative value.
    for (const Case& c :
         {Case{1.25f, 1000, 1250}, Case{0.9f, -1001, -901}, Case{2.0f, 20000, 32767},
          Case{3.0f, 32767, 32767}, Case{4.0f, -32768, -32768}, Case{4.0f, 5000, 20000},
          Case{0.0f, 32767, 0}, Case{0.99999f, -32768, -32768}, Case{0.99999f, 32767, 32767}}) {
        std::int16_t sample = c.in;
        apply_gain(&sample, 1, c.gain);
        EXPECT_EQ(sample, c.out) << c.gain << " x " << c.in;
    }
}

// Below 1, at 1 and up to 4: a run of samples, in blocks and a rest, scales as each alone.
TEST(StressGain, ARunOfSamplesScalesAsEachAlone) {
    // A length of 37 is no multiple of 4, 8 or 16, so block processing of such a width leaves a
    // rest to be handled separately.
    std::vector<std::int16_t> samples(37);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        // The arithmetic is done in size_t and may wrap, but narrowing to 16 bits brings back the
        // intended value: k = 35 gives 32767 - 62195 = -29428.
        samples[k] = static_cast<std::int16_t>(k % 3 == 0 ? -32768 : 32767 - 1777 * k);
    }
    for (float gain : {0.1f, 0.9f, 0.99999f, 1.25f, 2.0f, 3.5f}) {
        std::vector<std::int16_t> run = samples;
        apply_gain(run.data(), static_cast<std::uint32_t>(run.size()), gain);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            std::int16_t alone = samples[k];
            apply_gain(&alone, 1, gain);
            EXPECT_EQ(run[k], alone) << gain << " x " << samples[k];
        }
    }
}

}  // namespace
}  // namespace kivo_test
