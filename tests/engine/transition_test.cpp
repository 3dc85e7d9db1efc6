/*
 * Checks insert_transition, which joins two neighbouring sounds of the plan by a run of mixed
 * periods: the first fades out, the second fades in, and the period length glides from one to the
 * other. The fixture writes two constant sounds, so each mixed period comes out as one run of
 * equal samples and a test can read weight and length straight from the output. Tests change rows
 * or settings, then call transition_runs, which resets the output before rendering. For varied
 * sounds a second, plainly written cross-fade serves as the reference and is compared sample for
 * sample.
 */
#include "engine/transition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// One run of equal samples. With constant sounds its value shows the mixing weights and its length
// the stretched period.
struct Period {
    std::int16_t value;
    int length;
    bool operator==(const Period&) const = default;
};

// Lets a failed comparison print a run as 9990x100 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Period& run) {
    return out << run.value << "x" << run.length;
}

class Transition : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The sample buffer must outlast the longest transition rendered with these sounds: 50
        // periods of at most 100 samples come to no more than 5000.
        allocate(100000, 1000);
        write_wav("loud.wav", std::vector<std::int16_t>(100, 10000));
        write_wav("quiet.wav", std::vector<std::int16_t>(60, 0));
        // The last arguments, 0.1 and 0.3, are the sounds' own steps. They matter when the
        // settings give no positive step, and then their average 0.2 is used.
        set_row(1, "loud.wav", sound_kind_t, 1, 0.1f);
        set_row(2, "quiet.wav", sound_kind_t, 1, 0.3f);
        set_plan({1, 2});
    }

    // The transition's samples as runs of equal values: one run per period here, since
    // both periods are constant.
    std::vector<Period> transition_runs() {
        // Resetting first lets one test call this repeatedly: without it the runs of an earlier
        // call would still be in the output.
        reset_output(engine());
        insert_transition(engine(), 0);
        std::vector<Period> runs;
        for (std::int16_t s : rendered()) {
            // A new run starts at length 0 because the increment below counts its first sample
            // too. Neighbouring periods of equal value would merge into one run, so the weights
            // must change the value from period to period.
            if (runs.empty() || runs.back().value != s) {
                runs.push_back({s, 0});
            }
            ++runs.back().length;
        }
        return runs;
    }
};

// The outgoing weight starts at 0.999 and loses 0.12 a period, so 10000 becomes 9990, 8790 and so
// on down to 390; the next weight would be negative. That is 0.999 / 0.12 = 8.3, cut to 8 steps,
// and the 40 samples between the two lengths shrink by 40 / 8 = 5 a step.
TEST_F(Transition, FixedStepOf012GivesNinePeriods) {
    engine().settings.transition_step = 0.12f;
    EXPECT_EQ(transition_runs(), (std::vector<Period>{{9990, 100},
                                                      {8790, 95},
                                                      {7590, 90},
                                                      {6390, 85},
                                                      {5190, 80},
                                                      {3990, 75},
                                                      {2790, 70},
                                                      {1590, 65},
                                                      {390, 60}}));
}

TEST_F(Transition, SmallerStepsGiveMorePeriods) {
    struct Case {
        float step;
        std::size_t periods;
    };
    // The count is the number of weights above zero: 0.06 gives 16 whole steps and so 17 periods.
    // A step of 0.999 or more uses up the weight at once and leaves the first period alone.
    for (Case c : {Case{0.06f, 17}, Case{0.02f, 50}, Case{0.5f, 2}, Case{0.999f, 1}, Case{1.5f, 1},
                   Case{0.333f, 3}}) {
        engine().settings.transition_step = c.step;
        std::vector<Period> runs = transition_runs();
        ASSERT_EQ(runs.size(), c.periods) << c.step;
        EXPECT_EQ(runs.front(), (Period{9990, 100})) << c.step;
        if (c.periods > 1) {
            // The length is a running double cut to a whole number, so it may land one short: 40 /
            // 49 for the step 0.02 has no exact value. A single period never reaches the second
            // sound's length and is left out.
            EXPECT_NEAR(runs.back().length, 60, 1) << c.step;
        }
    }
}

TEST_F(Transition, OwnStepsAreAveragedAndScaled) {
    // A negative setting hands the choice to the sounds: (0.1 + 0.3) / 2 = 0.2 gives 4 steps, 5
    // periods and 40 / 4 = 10 samples less each time.
    engine().settings.transition_step = -0.1f;
    EXPECT_EQ(transition_runs(),
              (std::vector<Period>{{9990, 100}, {7990, 90}, {5990, 80}, {3990, 70}, {1990, 60}}));
    engine().settings.transition_scale_on = 1;
    // The scale multiplies the averaged step: 0.2 * 0.5 = 0.1 leaves 0.099 after nine steps, hence
    // ten periods.
    engine().settings.transition_scale = 0.5f;
    EXPECT_EQ(transition_runs().size(), 10u);
}

TEST_F(Transition, IncomingWeightGrowsInSinglePrecision) {
    // The sounds swap places, so the outgoing one is silent and the output shows the incoming
    // weight alone.
    set_row(1, "quiet.wav", sound_kind_t, 1, 0.1f);
    set_row(2, "loud.wav", sound_kind_t, 1, 0.3f);
    engine().settings.transition_step = 0.12f;
    std::vector<Period> runs = transition_runs();
    ASSERT_EQ(runs.size(), 9u);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        // The incoming weight starts at 0.001 and gains 0.12 a period: 10, 1210, 2410 and so on.
        // Rounding in single precision and the cut to a whole sample can shift a value by one.
        EXPECT_NEAR(runs[k].value, 10 + 1200 * static_cast<int>(k), 1) << k;
        EXPECT_EQ(runs[k].length, 60 + 5 * static_cast<int>(k));
    }
}

TEST_F(Transition, EqualLengthsChangeOnlyTheWeights) {
    write_wav("loud60.wav", std::vector<std::int16_t>(60, 10000));
    set_row(1, "loud60.wav", sound_kind_t, 1, 0.1f);
    engine().settings.transition_step = 0.2f;
    std::vector<Period> runs = transition_runs();
    // 0.999 / 0.2 gives 4 steps and 5 periods. The lengths are equal, so the length step is 0,
    // while the falling weight still keeps the runs apart.
    ASSERT_EQ(runs.size(), 5u);
    for (const Period& run : runs) {
        EXPECT_EQ(run.length, 60);
    }
}

TEST_F(Transition, NothingWhenOffOrWhenTheStepIsNoStep) {
    engine().settings.transitions_off = 1;
    // A header with a rate of its own, 8000, marks the engine: fetching a sound would replace it,
    // and the rate at offset 24 would tell.
    write_file("wavhdr-other.wav", wav_bytes({}, 8000));
    load_wav_header(engine(), "wavhdr-other.wav");
    EXPECT_TRUE(transition_runs().empty());
    EXPECT_EQ(read_le32(engine().wav_header.bytes + 24), 8000u);  // no sound was fetched
    engine().settings.transitions_off = 0;
    // With no step in the settings either, own steps of zero, below zero or NaN must not start a
    // fade whose weight would never fall.
    for (float own : {0.0f, -0.2f, NAN}) {
        engine().settings.transition_step = 0.0f;
        engine().sound.sound_table[1].step = own;
        engine().sound.sound_table[2].step = own;
        EXPECT_TRUE(transition_runs().empty()) << own;
    }
}

TEST_F(Transition, StopsAtTheEndOfTheSampleBuffer) {
    release_buffers(engine());
    allocate(300, 1000);
    // The step 1e-30 is too small to change 0.999 at all, so the weight never ends that fade; the
    // end of the buffer has to. The larger steps also need more than 300 samples.
    for (float step : {0.12f, 0.02f, 1e-30f}) {
        engine().settings.transition_step = step;
        reset_output(engine());
        insert_transition(engine(), 0);
        EXPECT_EQ(engine().buffers.write_pos, 300) << step;
    }
    set_plan({1});  // the plan's last code has nothing to join
    engine().buffers.plan[plan_capacity - 1] = 1;
    reset_output(engine());
    // The last place of the plan has no following code to read, so the write position must stay
    // where reset_output left it.
    insert_transition(engine(), plan_capacity - 1);
    EXPECT_EQ(engine().buffers.write_pos, lead_samples);
}

// Empty periods write nothing, so the buffer never fills, and the tiny step never lowers the
// weight. Neither usual end can be reached, and returning at all is the main thing tested.
TEST_F(Transition, TinyStepWithEmptyPeriodsEnds) {
    write_wav("empty.wav", {});
    set_row(1, "empty.wav", sound_kind_t, 1, 0.1f);
    set_row(2, "empty.wav", sound_kind_t, 1, 0.1f);
    engine().settings.transition_step = 1e-30f;
    EXPECT_TRUE(transition_runs().empty());
}

TEST_F(Transition, TimbreChangesThePeriodLengths) {
    engine().settings.timbre_on = 1;
    engine().settings.timbre_factor = 1.25f;
    engine().settings.transition_step = 0.12f;
    std::vector<Period> runs = transition_runs();
    ASSERT_EQ(runs.size(), 9u);
    // The factor stretches both ends of the glide, 100 * 1.25 = 125 and 60 * 1.25 = 75, while the
    // number of periods still follows from the step alone.
    EXPECT_EQ(runs.front().length, 125);
    EXPECT_EQ(runs.back().length, 75);
}

// The cross-fade written out plainly: both periods stretched into buffers of their own, then
// mixed, every value in the precision the algorithm gives it.
std::vector<std::int16_t> plain_transition(const std::vector<std::int16_t>& A,
                                           const std::vector<std::int16_t>& B, float D) {
    const std::uint32_t len_out = static_cast<std::uint32_t>(A.size());
    const std::uint32_t len_in = static_cast<std::uint32_t>(B.size());
    // The quotient is cut, not rounded. For D above 0.999 it is 0 and the length step is no finite
    // number, but the loop returns before using it.
    const std::int32_t S = static_cast<std::int32_t>(0.999 / D);
    const double length_step = (static_cast<double>(len_out) - static_cast<double>(len_in)) / S;
    double stretched_length = len_out;
    // The outgoing weight is a double that starts from the single-precision 0.999, while the
    // incoming one stays a float and is rounded at each addition. Changing either type changes
    // samples, and the comparison is exact.
    double w_out = 0.999f;
    float w_in = 0.001f;
    std::vector<std::int16_t> out;
    while (true) {
        const std::int32_t period_samples = static_cast<std::int32_t>(stretched_length);
        std::vector<std::int16_t> a_stretched(static_cast<std::size_t>(period_samples));
        std::vector<std::int16_t> b_stretched(static_cast<std::size_t>(period_samples));
        double a_position = 0;
        // Stretching repeats or skips samples without interpolation. To make 95 samples from 100
        // the position moves by about 1.05, from 60 by about 0.63, and its whole part picks the
        // sample.
        for (std::int32_t sample = 0; sample < period_samples; ++sample) {
            a_stretched[static_cast<std::size_t>(sample)] = A[static_cast<std::size_t>(a_position)];
            a_position += static_cast<float>(len_out) / stretched_length;
        }
        double b_position = 0;
        for (std::int32_t sample = 0; sample < period_samples; ++sample) {
            b_stretched[static_cast<std::size_t>(sample)] = B[static_cast<std::size_t>(b_position)];
            b_position += static_cast<float>(len_in) / stretched_length;
        }
        for (std::int32_t sample = 0; sample < period_samples; ++sample) {
            const double value =
                a_stretched[static_cast<std::size_t>(sample)] * w_out +
                b_stretched[static_cast<std::size_t>(sample)] * static_cast<double>(w_in);
            // The conversion cuts toward zero before the clamp, so 8790.9 would become 8790.
            out.push_back(static_cast<std::int16_t>(
                std::clamp(static_cast<std::int32_t>(value), -32768, 32767)));
        }
        w_out = w_out - D;
        // Tested after the period is written, so at least one period comes out whatever the step.
        if (!(w_out > 0)) {
            return out;
        }
        w_in = w_in + D;
        stretched_length = stretched_length - length_step;
    }
}

TEST_F(Transition, VariedPeriodsMatchThePlainCrossFadeSampleForSample) {
    release_buffers(engine());
    // Small steps need the larger buffer: 0.0005 makes about 2000 periods, and with lengths 250
    // and 89 that is some 340000 samples.
    allocate(1000000, 1000);
    // Renders one pair of sounds through the engine and through the plain version. The engine's
    // output stays in place afterwards, and the last checks of this test read it again.
    auto check = [&](const std::vector<std::int16_t>& A, const std::vector<std::int16_t>& B,
                     float D) {
        write_wav("a.wav", A);
        write_wav("b.wav", B);
        set_row(1, "a.wav", sound_kind_t, 1, 0.1f);
        set_row(2, "b.wav", sound_kind_t, 1, 0.3f);
        engine().settings.transition_step = D;
        reset_output(engine());
        insert_transition(engine(), 0);
        return rendered() == plain_transition(A, B, D);
    };
    // A fixed seed keeps the noise the same from run to run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    auto noise = [&](int length) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(length));
        for (auto& s : out) {
            s = static_cast<std::int16_t>(sample(random));
        }
        return out;
    };
    // Shrinking, growing and equal lengths, and periods of a single sample, where the stretch
    // reads the same sample over and over.
    const int lengths[][2] = {{100, 60}, {60, 100}, {97, 211}, {250, 89},
                              {1, 40},   {40, 1},   {128, 128}};
    for (const auto& pair : lengths) {
        const std::vector<std::int16_t> A = noise(pair[0]);
        const std::vector<std::int16_t> B = noise(pair[1]);
        for (float D : {0.12f, 0.06f, 0.02f, 0.333f, 0.0137f, 0.0005f}) {
            EXPECT_TRUE(check(A, B, D)) << pair[0] << " " << pair[1] << " " << D;
        }
    }
    // Thousands of steps let the single-precision incoming weight drift above 1 - 0.999:
    // full-scale sounds then mix to just above 32767, which stays 32767.
    const std::vector<std::int16_t> loudest(10, 32767);
    EXPECT_TRUE(check(loudest, loudest, 0.0001f));
    std::vector<std::int16_t> out = rendered();
    // When the two weights add up to slightly less than 1, a product such as 32766.99 is cut to
    // 32766; slightly more gives 32767 or is clamped to it.
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 32766);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

}  // namespace
}  // namespace kivo_test
