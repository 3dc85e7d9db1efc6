// Joins on a small voice: а is sound 1, л sound 2; sound 7 comes between а and л, sound 8
// between л and а. With intonation а has variants 10 to 13, 7 has 70 to 73 and 8 80 to 83.

#include "frontend/sound_joins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "frontend/intonation.h"
#include "frontend/speak_utterance.h"
#include "frontend/unit_table.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace {

class SoundJoins : public testing::Test {
protected:
    void SetUp() override {
        const std::string units = utf8_to_cp1251("1 0  а 1 1  л 1 2  . 1 3  END");
        ASSERT_TRUE(load_unit_table(engine, folder.write("units.txt", units).c_str()));
        ASSERT_TRUE(load_joins(engine, folder
                                           .write("inventar.txt",
                                                  "sounds 1 20\n"
                                                  "join 3 2 1 8\n"
                                                  "join 3 1 2 7\n"
                                                  "join 3 1 2 9\n"  // a second row: the first holds
                                                  "join 3 1 500 9\n"  // no such sound
                                                  "variant 2 1 1\n")  // not a join
                                           .c_str()));
    }

    std::string plan_of(const std::string& utf8) {
        std::string out;
        plan_utterance(engine, utf8_to_cp1251(utf8), [&out](SpeechEngine& e) {
            for (int k = 0; e.buffers.plan[k] >= 0; ++k) {
                out += (out.empty() ? "" : " ") + std::to_string(e.buffers.plan[k]);
            }
        });
        return out;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>(nullptr);
    SpeechEngine& engine = *owner;
};

// A pipe named as the file would wait for a writer for ever; it is refused at once.
TEST_F(SoundJoins, APipeInPlaceOfTheFileIsRefused) {
    const std::string pipe = folder.path("pipe.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(load_joins(engine, pipe.c_str()));
}

TEST_F(SoundJoins, AJoinComesBetweenItsTwoSounds) {
    EXPECT_EQ(engine.text.joins.count, 3);
    EXPECT_EQ(plan_of("ала."), "0 1 7 2 8 1 3 0 3");
    EXPECT_EQ(plan_of("аа лл."), "0 1 1 0 2 2 3 0 3");  // not across the space
    engine.text.joins.count = 0;
    EXPECT_EQ(plan_of("ала."), "0 1 2 1 3 0 3");
}

TEST_F(SoundJoins, WithIntonationAJoinMatchesAtAnyPitchAndTakesThePitchOfTheVowelBesideIt) {
    const std::string pitch =
        "levels 1 4\nstatement 3 2 1 0\nvariant 5 1 10 11 12 13\n"
        "carried 5 7 70 71 72 73\ncarried 5 8 80 81 82 83\n";
    ASSERT_TRUE(load_intonation(engine, folder.write("pitch.txt", pitch).c_str()));
    // а at levels 1 and 0; the join after the first а at its level 1; л has no pitch, so the
    // join after it takes the level of the а after it.
    EXPECT_EQ(plan_of("ала."), "0 11 71 2 80 10 3 0 3");
}

TEST_F(SoundJoins, CodesThatWouldNoLongerFitAreLeftAsTheyWere) {
    std::int16_t* codes = engine.buffers.token_codes;
    for (int k = 0; k < token_capacity - 1; ++k) {
        codes[k] = static_cast<std::int16_t>(1 + k % 2);
    }
    codes[token_capacity - 1] = -1;
    EXPECT_FALSE(apply_joins(engine));
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], 2);
    EXPECT_EQ(codes[token_capacity - 1], -1);
    // A long text is still spoken whole, in pieces that fit.
    std::string text;
    for (int k = 0; k < 6000; ++k) {
        text += "ала ";
    }
    EXPECT_NE(plan_of(text).find("1 7 2 8 1"), std::string::npos);
}

}  // namespace
