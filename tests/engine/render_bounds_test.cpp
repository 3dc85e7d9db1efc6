// Whatever the voice files and settings hold, a render stays inside its buffers. Run under
// AddressSanitizer, any write or read past a buffer ends the test.

#include <cmath>
#include <cstring>
#include <random>

#include "engine/renderer.h"
#include "engine/sound_package.h"
#include "engine/sound_table.h"
#include "platform/sound_output.h"
#include "tests/engine/engine_fixture.h"

namespace kivo_test {
namespace {

// Counts the parts a render plays and checks that each lies inside the sample buffer.
class PartCounter : public SoundOutput {
public:
    explicit PartCounter(const SpeechEngine& engine) : engine_(engine) {}
    void play(const std::uint8_t* wav_image, std::size_t bytes) override {
        // A part is played from the very start of the sample buffer, which is why its size can be
        // checked against the whole buffer, two bytes to a sample.
        EXPECT_EQ(static_cast<const void*>(wav_image), engine_.buffers.samples.get());
        EXPECT_LE(bytes, static_cast<std::size_t>(engine_.buffers.buffer_output_length) * 2);
        ++parts;
    }
    void stop() override {}
    int parts = 0;

private:
    const SpeechEngine& engine_;
};

class RenderBounds : public EngineTest {
protected:
    // A fixed seed, so a failing round comes back when the test is run again with the same
    // standard library.
    std::mt19937 random_{20040507};

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // One time in three a value from the odd ones, among them zero, a negative, not-a-number and
    // infinity; otherwise 0.01 to 3.00.
    float pick_factor() {
        const float odd[] = {0.0f, -1.0f, NAN, INFINITY, 1e-30f, 1e30f, 0.51f, 2.1f, 1.0f, 0.999f};
        return pick(0, 2) == 0 ? odd[pick(0, 9)] : static_cast<float>(pick(1, 300)) / 100.0f;
    }

    // Sounds of every awkward shape: empty, odd-sized, shorter than their header, headerless.
    void write_sounds() {
        std::string list;
        for (int i = 0; i < 12; ++i) {
            std::string name = "s" + std::to_string(i) + ".wav";
            std::vector<std::int16_t> samples(static_cast<std::size_t>(pick(0, 600)));
            for (auto& s : samples) {
                s = static_cast<std::int16_t>(pick(-32768, 32767));
            }
            std::int64_t data_size = -1;
            switch (pick(0, 5)) {
                case 0:
                    // The header claims up to 5000 bytes more than follow.
                    data_size = static_cast<std::int64_t>(samples.size()) * 2 + pick(1, 5000);
                    break;
                case 1:
                    // The largest size a header can state, which turns negative if it is put into
                    // a signed 32-bit number.
                    data_size = 0xFFFFFFFFll;
                    break;
                case 2:
                    // One byte less than there is, so the size is odd and ends in the middle of a
                    // sample; with no samples it stays 0 rather than going below.
                    data_size =
                        static_cast<std::int64_t>(samples.size()) * 2 - (samples.empty() ? 0 : 1);
                    break;
                default:
                    break;
            }
            // About one file in eleven ends after two bytes, long before a header would.
            if (pick(0, 10) == 0) {
                write_file(name, {'R', 'I'});
            } else {
                write_file(name, wav_bytes(samples, 22050, data_size));
            }
            // A quarter of the sounds get a code from 0 to 160 in place of their own number, so
            // codes may repeat, leave gaps or lie far above the others. Repeat counts up to 400 do
            // not fit the one byte that set_row casts them to.
            list += std::to_string(pick(0, 3) == 0 ? pick(0, 160) : i) + " " + name +
                    (pick(0, 1) ? " T " + std::to_string(pick(0, 400)) + " " +
                                      std::to_string(static_cast<float>(pick(-50, 150)) / 100.0f)
                                : " N") +
                    "\n";
        }
        write_text("list.txt", list + "-1");
    }

    void pick_settings() {
        SpeechEngine& e = engine();
        e.settings.timbre_on = pick(0, 1);
        e.settings.timbre_factor = pick_factor();
        // Zero and negative counts are among the values on purpose.
        e.settings.periods = pick(-2, 40);
        e.settings.speed_on = pick(0, 1);
        e.settings.speed_factor = pick_factor();
        e.settings.transitions_off = pick(0, 3) == 0;
        e.settings.transition_step =
            pick(0, 1) ? static_cast<float>(pick(-20, 120)) / 100.0f : pick_factor();
        e.settings.transition_scale_on = pick(0, 1);
        e.settings.transition_scale = pick_factor();
    }

    void pick_plan() {
        std::vector<SoundCode> codes(static_cast<std::size_t>(pick(0, 60)));
        for (auto& code : codes) {
            // Mostly codes 0 to 13. The sounds are numbered 0 to 11, so a plan also asks for codes
            // that may have no sound, and now and then for one as high as 120. The plan may be
            // empty.
            code = pick(0, 5) == 0 ? pick(0, 120) : pick(0, 13);
        }
        set_plan(codes);
    }
};

TEST_F(RenderBounds, RendersOfAwkwardVoicesStayInsideTheirBuffers) {
    int full = 0;
    int partial = 0;
    int in_parts = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        fresh_engine();
        engine().trace = nullptr;
        // Holds a reference to the engine, so it has to be made after fresh_engine has put the new
        // one in place.
        PartCounter output(engine());
        engine().sound_output = &output;
        engine().settings.play = 1;
        write_sounds();
        // The output runs from nothing to 6000 samples. One time in three the work buffers have at
        // most 40, fewer than many of the sounds, so the limits are met in both.
        allocate(pick(0, 6000), pick(0, 2) == 0 ? pick(0, 40) : pick(0, 1200));
        load_sound_list(engine(), "list.txt");
        if (pick(0, 1)) {
            engine().sound.build_package_on = 1;
            testing::internal::CaptureStderr();
            build_package(engine(), "list.txt");
            testing::internal::GetCapturedStderr();
        }
        // Four renders use the same engine and buffers with new settings and plans, so anything
        // left over from one render meets the next.
        for (int render = 0; render < 4; ++render) {
            pick_settings();
            pick_plan();
            output.parts = 0;
            // Puts the write position back; without it a render would go on from where the last
            // one stopped.
            reset_output(engine());
            render_plan(engine());
            ASSERT_GE(engine().buffers.write_pos, lead_samples);
            ASSERT_LE(engine().buffers.write_pos, engine().buffers.buffer_output_length);
            (engine().buffers.write_pos == engine().buffers.buffer_output_length ? full
                                                                                 : partial) += 1;
            // More than one part means the plan did not fit the buffer at once and the renderer
            // had to play it and start filling again.
            in_parts += output.parts > 1;
        }
        // The counter ends with this round while the engine lives on until the next, so the engine
        // must not keep pointing at it.
        engine().sound_output = nullptr;
    }
    EXPECT_GT(full, 50);  // both ends of the range were reached often
    EXPECT_GT(partial, 50);
    EXPECT_GT(in_parts, 100);  // and many needed several parts
}

TEST_F(RenderBounds, DamagedPackageFilesAreRefusedOrServedInBounds) {
    write_sounds();
    write_text("list.txt", "0 s0.wav T 3 0.1 1 s1.wav N 2 s2.wav T 2 0.2 -1");
    // Three of the random files are replaced by whole ones, so the package starts out good and
    // whatever goes wrong later comes from the damage.
    write_wav("s0.wav", ramp(300));
    write_wav("s1.wav", ramp(200));
    write_wav("s2.wav", ramp(100));
    engine().sound.build_package_on = 1;
    engine().sound.save_package = 1;
    std::strcpy(engine().sound.package_out_path, "good.pak");
    build_package(engine(), "list.txt");
    const std::vector<std::uint8_t> good = read_file("good.pak");
    const std::size_t fields[] = {16208, 16212, 22816,      22820,          23416,
                                  23420, 24016, 16216 + 40, 16216 + 44 + 40};
    int accepted = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint8_t> damaged = good;
        // One to three fields are overwritten, perhaps the same one twice.
        for (int k = pick(1, 3); k > 0; --k) {
            // Half the values are small enough to look real, up to 2000, and could pass a rough
            // check; the others are any 32 bits, which may overflow when added or multiplied.
            std::uint32_t value = pick(0, 1) ? static_cast<std::uint32_t>(pick(0, 2000))
                                             : static_cast<std::uint32_t>(random_());
            write_le32(damaged.data() + fields[pick(0, 8)], value);
        }
        // One file in five is also cut to a random length, possibly to nothing; the rest keep
        // their size, so that the damaged fields themselves are put to the test.
        damaged.resize(static_cast<std::size_t>(pick(0, 4)) == 0
                           ? static_cast<std::size_t>(pick(0, static_cast<int>(good.size())))
                           : damaged.size());
        write_file("damaged.pak", damaged);
        fresh_engine();
        engine().trace = nullptr;
        allocate(3000, 400);
        load_sound_list(engine(), "list.txt");
        engine().sound.load_package = 1;
        testing::internal::CaptureStderr();
        accepted += read_package(engine(), "damaged.pak");
        testing::internal::GetCapturedStderr();
        pick_settings();
        set_plan({0, 2, 1, 0, 0, 2, 1});
        reset_output(engine());
        // Rendered whether the package was accepted or not: a refusal must leave an engine that
        // can still render within its buffers.
        render_plan(engine());
        ASSERT_LE(engine().buffers.write_pos, engine().buffers.buffer_output_length);
    }
    EXPECT_GT(accepted, 10);  // some damage is harmless, and those packages are served
    // At least eleven must be refused, so a reader that accepts everything fails here.
    EXPECT_LT(accepted, 190);
}

}  // namespace
}  // namespace kivo_test
