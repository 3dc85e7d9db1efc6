#include "engine/timbre.h"

#include <cmath>

#include "engine/renderer.h"
#include "engine/sound_table.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

class Timbre : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        allocate(10000, 1000);
        write_wav("p.wav", ramp(100));  // sample k holds k + 1
        engine().settings.timbre_on = 1;
    }

    std::vector<std::int16_t> fetch(const char* name, float factor, std::uint32_t size = 1000) {
        engine().settings.timbre_factor = factor;
        std::vector<std::int16_t> dst(size, -999);
        std::uint32_t n = fetch_segment(engine(), name, 0, dst.data(), size);
        dst.resize(n);
        return dst;
    }
};

TEST_F(Timbre, LongerPeriodReadsTheSourceAtTheReciprocalStep) {
    std::vector<std::int16_t> out = fetch("p.wav", 1.25f);
    ASSERT_EQ(out.size(), 125u);
    EXPECT_EQ(out[0], (1 + 2) / 2);
    EXPECT_EQ(out[1], (100 + 1 + 2) / 3);  // around source 0: the last sample comes before it
    EXPECT_EQ(out[3], (1 + 2 + 3) / 3);    // around source 1 (0.8 x 2 = 1.6)
    EXPECT_EQ(out[11], 8);    // ten steps of 0.8 add up to just below 8: around source 7
    EXPECT_EQ(out[124], 99);  // around source 98 (0.8 x 123 = 98.4)
}

TEST_F(Timbre, ShorterPeriodCoversOnlyTheStartOfTheSource) {
    std::vector<std::int16_t> out = fetch("p.wav", 0.5f);
    ASSERT_EQ(out.size(), 50u);
    EXPECT_EQ(out[1], 34);
    EXPECT_EQ(out[2], 34);  // source 0.5 is still sample 0
    EXPECT_EQ(out[3], 2);
    EXPECT_EQ(out[49], 25);  // around source 24: the output ends near a quarter of the period
}

TEST_F(Timbre, FactorOneIsASmoothedCopyShiftedByOne) {
    std::vector<std::int16_t> out = fetch("p.wav", 1.0f);
    ASSERT_EQ(out.size(), 100u);
    for (int j = 2; j < 100; ++j) {
        EXPECT_EQ(out[static_cast<std::size_t>(j)], j)
            << j;  // the average of source j - 2, j - 1 and j
    }
}

TEST_F(Timbre, LastOutputsOfAThickVoiceWrapToTheStart) {
    std::vector<std::int16_t> out = fetch("p.wav", 2.5f);
    ASSERT_EQ(out.size(), 250u);
    EXPECT_EQ(out[249], (99 + 100 + 1) / 3);       // around source 99, the first sample after it
    EXPECT_EQ(fetch("p.wav", 2.1f).size(), 209u);  // 100 x 2.1f is 209.99999
}

TEST_F(Timbre, TwoSamplePeriodAndTruncationTowardZero) {
    write_wav("two.wav", {-30, -61});
    std::vector<std::int16_t> out = fetch("two.wav", 1.0f);
    EXPECT_EQ(out, (std::vector<std::int16_t>{-45, -50}));
}

TEST_F(Timbre, UnusableFactorsLeaveTheSoundUnresampled) {
    for (float factor : {0.0f, -1.0f, -0.5f, NAN, INFINITY, 1e-9f}) {
        EXPECT_EQ(fetch("p.wav", factor), ramp(100)) << factor;
    }
    write_wav("empty.wav", {});
    EXPECT_TRUE(fetch("empty.wav", 1.5f).empty());
}

TEST_F(Timbre, ResampledPeriodStopsAtTheEndOfItsDestination) {
    std::vector<std::int16_t> full = fetch("p.wav", 2.1f);
    std::vector<std::int16_t> cut = fetch("p.wav", 2.1f, 37);
    ASSERT_EQ(cut.size(), 37u);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), full.begin()));
    release_buffers(engine());  // no work buffer to resample in: the sound comes out as it is
    allocate(100, 0);
    EXPECT_EQ(fetch("p.wav", 2.1f), ramp(100));
}

TEST_F(Timbre, SourcePeriodLargerThanTheWorkBufferIsCutFirst) {
    release_buffers(engine());
    allocate(1000, 40);
    std::vector<std::int16_t> out = fetch("p.wav", 1.0f);
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(out[1], (40 + 1 + 2) / 3);  // the period is the 40 samples that fitted
}

TEST_F(Timbre, RendererAppendsResampledPeriods) {
    set_row(1, "p.wav", sound_kind_t, 5);
    engine().settings.timbre_factor = 2.1f;
    set_plan({1});
    reset_output(engine());
    render_plan(engine());
    EXPECT_EQ(engine().buffers.write_pos, lead_samples + 2 * 209);
    engine().settings.timbre_factor = 0.5f;
    reset_output(engine());
    render_plan(engine());
    EXPECT_EQ(engine().buffers.write_pos, lead_samples + 10 * 50);
}

}  // namespace
}  // namespace kivo_test
