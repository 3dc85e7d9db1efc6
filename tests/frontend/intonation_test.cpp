// The choice of pitch variants by the place of a vowel in its sentence, on a small voice:
// а is sound 1 with variants 10 to 13 (levels 0 to 3); л is sound 2, which has none.

#include "frontend/intonation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/speak_utterance.h"
#include "frontend/unit_table.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace {

class IntonationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            load_unit_table(engine, folder
                                        .write("units.txt", utf8_to_cp1251("1 0  а 1 1  л 1 2  "
                                                                           ". 1 3  , 1 4  ? 1 5  "
                                                                           "END"))
                                        .c_str()));
        ASSERT_TRUE(load_intonation(engine, folder
                                                .write("pitch.txt", utf8_to_cp1251(R"(
            levels 1 4
            body 2  3 1
            statement 3  2 1 0
            question 3  2 0 3
            asking 2  1 2
            comma 2  1 3
            question_words 1 ла
            variant 5 1 10 11 12 13
        )"))
                                                .c_str()));
    }

    // The plan of a text, as codes separated by spaces.
    std::string plan_of(const std::string& utf8, char following_mark = '\0') {
        std::string out;
        plan_utterance(
            engine, utf8_to_cp1251(utf8),
            [&out](SpeechEngine& e) {
                for (int k = 0; e.buffers.plan[k] >= 0; ++k) {
                    out += (out.empty() ? "" : " ") + std::to_string(e.buffers.plan[k]);
                }
            },
            following_mark);
        return out;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>(nullptr);
    SpeechEngine& engine = *owner;
};

TEST_F(IntonationTest, EachVowelTakesTheLevelOfItsPlace) {
    struct Row {
        const char* text;
        const char* plan;
    };
    const Row rows[] = {
        // The body runs 3 to 1 over the vowels before the ending; a statement ends 2 1 0.
        {"ааааа.", "0 13 13 12 11 10 3 0 3"},
        {"а.", "0 10 3 0 3"},
        // A question ends 2 0 3; one that starts with a question word ends 1 2.
        {"алаа?", "0 12 2 10 13 5 0 3"},
        {"лаа?", "0 2 11 12 5 0 3"},
        // The vowels before a comma take 1 3, and the ending stays after the comma; each
        // sentence has its own contour.
        {"ааа, аа. а?", "0 13 11 13 4 0 11 10 3 0 13 5 0 3"},
        // Sounds without variants are left as they are.
        {"лл.", "0 2 2 3 0 3"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(plan_of(row.text), row.plan) << row.text;
    }
}

// The mark that the splitter hands to the next utterance still ends this one's last sentence.
TEST_F(IntonationTest, TheFollowingMarkEndsTheLastSentence) {
    EXPECT_EQ(plan_of("ааа", '?'), "0 12 10 13 0 3");
    EXPECT_EQ(plan_of("ааа", ','), "0 13 11 13 0 3");
    EXPECT_EQ(plan_of("ааа", '.'), plan_of("ааа"));
    EXPECT_EQ(plan_of("ааа. ааа", '?'), "0 12 11 10 3 0 12 10 13 0 3");
}

// л carried: it takes the level of the vowel after it, or at the sentence's end of the last
// vowel, and takes no place in the contour; with no vowel in its sentence it stays.
TEST_F(IntonationTest, ACarriedSoundTakesTheLevelOfTheVowelItLeansOn) {
    std::string file = utf8_to_cp1251(R"(
        levels 1 4
        body 2  3 1
        statement 3  2 1 0
        question 3  2 0 3
        variant 5 1 10 11 12 13
        carried 5 2 20 21 22 23
    )");
    ASSERT_TRUE(load_intonation(engine, folder.write("carried.txt", file).c_str()));
    EXPECT_EQ(plan_of("лал."), "0 20 10 20 3 0 3");
    EXPECT_EQ(plan_of("алаа."), "0 12 21 11 10 3 0 3");
    EXPECT_EQ(plan_of("ала?"), "0 10 23 13 5 0 3");
    EXPECT_EQ(plan_of("лл. ал."), "0 2 2 3 0 10 20 3 0 3");
}

// A file holds 128 variant rows unless it asks for more; а's row comes after 199 others.
TEST_F(IntonationTest, AFileThatAsksForMoreRowsHoldsThem) {
    std::string rows = "levels 1 2\nstatement 1 1\n";
    for (int base = 300; base < 499; ++base) {
        rows += "carried 3 " + std::to_string(base) + " 500 501\n";
    }
    rows += "variant 3 1 10 11\n";
    struct Row {
        const char* asked;
        const char* plan;
        int variant_count;
    };
    const Row cases[] = {
        {"", "0 1 3 0 3", 128},
        {"variants 1 100\n", "0 1 3 0 3", 128},
        {"variants 1 200\n", "0 11 3 0 3", 200},
        {"variants 1 1000\n", "0 11 3 0 3", 200},
    };
    for (const Row& row : cases) {
        std::string refusal;
        ASSERT_TRUE(
            load_intonation(engine, folder.write("rows.txt", row.asked + rows).c_str(), &refusal));
        EXPECT_EQ(refusal, "") << row.asked;
        EXPECT_EQ(engine.text.intonation.variant_count, row.variant_count) << row.asked;
        EXPECT_EQ(plan_of("а."), row.plan) << row.asked;
    }

    std::string refusal;
    const std::string path = folder.write("rows.txt", "variants 1 1001\n" + rows);
    ASSERT_TRUE(load_intonation(engine, path.c_str(), &refusal));
    EXPECT_EQ(refusal, "the intonation file \"" + path +
                           "\" asks for 1001 pitched sounds; a voice may have at most 1000");
    EXPECT_FALSE(engine.text.intonation.loaded);
    EXPECT_EQ(engine.text.intonation.variant_count, 0);
    EXPECT_EQ(plan_of("а."), "0 1 3 0 3");
}

TEST_F(IntonationTest, WithoutTheFileNothingChanges) {
    engine.text.intonation = Intonation{};
    EXPECT_EQ(plan_of("ааа?"), "0 1 1 1 5 0 3");
    EXPECT_FALSE(load_intonation(engine, (folder.path() / "none.txt").c_str()));
    EXPECT_FALSE(engine.text.intonation.loaded);
}

}  // namespace
