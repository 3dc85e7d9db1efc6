// A render allocates nothing: every period, transition and resampling works in the buffers
// allocated at start-up.

#include <cstring>

#include "engine/renderer.h"
#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "tests/engine/counting_allocator.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

class RenderAllocation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        write_wav("a.wav", ramp(120));
        write_wav("b.wav", ramp(90, -50));
        write_wav("n.wav", ramp(700, 3));
        write_text("list.txt", "0 a.wav T 6 0.1 1 b.wav T 4 0.2 2 n.wav N -1");
        load_sound_list(engine(), "list.txt");
        // The output must hold more than the 2000 samples the test asks for, so it is made far
        // larger.
        allocate(200000, 2000);
        std::strcpy(engine().settings.output_path, "out.wav");
        set_plan({0, 1, 0, 2, 1, 1, 0, 2, 0, 1});
    }

    long allocations_in_render() {
        // Done before counting starts, so that only render_plan itself is measured.
        reset_output(engine());
        start_counting_allocations();
        render_plan(engine());
        return stop_counting_allocations();
    }
};

TEST_F(RenderAllocation, NoneWithFilesPackageTimbreTransitionsOrOutputFile) {
    start_counting_allocations();
    // A compiler may leave out a new and delete pair whose result it can see is not needed; the
    // volatile pointer keeps this one in. Without the probe, a program in which the replacement
    // was not linked properly would count 0 and pass.
    int* volatile probe = new int(1);
    delete probe;
    ASSERT_EQ(stop_counting_allocations(), 1);  // the counter does see allocations

    for (int timbre = 0; timbre < 2; ++timbre) {
        for (int package = 0; package < 2; ++package) {
            engine().settings.timbre_on = timbre;
            engine().settings.timbre_factor = 1.3f;
            engine().settings.transition_step = 0.1f;
            engine().settings.write_wav = 1;
            if (package) {
                engine().sound.build_package_on = 1;
                build_package(engine(), "list.txt");
            }
            EXPECT_EQ(allocations_in_render(), 0) << timbre << package;
            // A render that gave up at once would allocate nothing either, so it must also have
            // written something.
            EXPECT_GT(engine().buffers.write_pos, 2000);
        }
    }
}

TEST_F(RenderAllocation, BuffersThatCannotBeAllocatedLeaveNothingToRender) {
    release_buffers(engine());
    testing::internal::CaptureStderr();
    // Failing is on for this one call only, since the test framework and the strings here need the
    // heap themselves.
    make_allocations_fail(true);
    allocate_buffers(engine());
    make_allocations_fail(false);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine().buffers.samples, nullptr);
    // Lengths of 0 go with the null buffers, so that code which goes by the lengths writes
    // nothing.
    EXPECT_EQ(engine().buffers.buffer_output_length, 0);
    EXPECT_EQ(engine().buffers.buffer_work_length, 0);
    for (const auto& buffer : engine().buffers.work_buffers) {
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_NE(warnings.find("output samples"), std::string::npos);
    EXPECT_NE(warnings.find("work buffers"), std::string::npos);
    engine().settings.write_wav = 1;
    reset_output(engine());
    render_plan(engine());  // nothing to render into, and nothing goes wrong
    EXPECT_EQ(engine().buffers.write_pos, lead_samples);
    EXPECT_FALSE(std::filesystem::exists("out.wav"));
    // The settings still hold the lengths asked for in SetUp; only the lengths of the buffers had
    // gone to 0, so this call asks for 200000 again.
    allocate_buffers(engine());  // a later call can still allocate them
    EXPECT_EQ(engine().buffers.buffer_output_length, 200000);
}

}  // namespace
}  // namespace kivo_test
