// Utterances and passes that would not fit the front end's buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/normalization_passes.h"
#include "frontend/rule_tables.h"
#include "frontend/speak_utterance.h"
#include "frontend/text_buffer.h"
#include "frontend/unit_table.h"
#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test builds its own small voice from a token string. owner must stay declared before
// engine, as the reference is bound to what owner holds.
class LongUtteranceTest : public testing::Test {
protected:
    void load_units(const std::string& utf8_tokens) {
        ASSERT_TRUE(
            load_unit_table(engine, folder.write("u.txt", utf8_to_cp1251(utf8_tokens)).c_str()));
    }

    // Every plan the front end makes of text, each as its codes.
    std::vector<std::vector<int>> plans_of(const std::string& text) {
        std::vector<std::vector<int>> plans;
        plan_utterance(engine, text, [&](SpeechEngine& e) {
            std::vector<int> plan;
            int k = 0;
            // A negative code ends a plan. The loop also stops at plan_capacity, so a plan without
            // its end mark fails the check below instead of being read past the buffer.
            for (; k < plan_capacity && e.buffers.plan[k] >= 0; ++k) {
                plan.push_back(e.buffers.plan[k]);
            }
            EXPECT_LT(k, plan_capacity) << "the plan is not ended inside its buffer";
            plans.push_back(plan);
        });
        return plans;
    }

    static int count_of(const std::vector<std::vector<int>>& plans, int code) {
        int count = 0;
        for (const auto& plan : plans) {
            count += static_cast<int>(std::count(plan.begin(), plan.end(), code));
        }
        return count;
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>();
    SpeechEngine& engine = *owner;
};

TEST_F(LongUtteranceTest, AnUtteranceLongerThanTheTextBufferIsSpokenWholeInPieces) {
    load_units("1 0  а 1 1  б 1 2  . 1 3  END");
    std::string text;
    // The group is eight bytes in cp1251 and is added 7875 times, giving 63000 bytes. With three а
    // in each group, code 1 must turn up 23625 times over all the plans.
    while (text.size() < 62999) {
        text += utf8_to_cp1251("аб ааб, ");
    }
    auto plans = plans_of(text);
    ASSERT_EQ(plans.size(), 7u);
    int letters_a = static_cast<int>(std::count(text.begin(), text.end(), utf8_to_cp1251("а")[0]));
    EXPECT_EQ(count_of(plans, 1), letters_a);
    EXPECT_EQ(count_of(plans, 3), 7);  // one full stop a piece
}

TEST_F(LongUtteranceTest, MoreCodesThanThePlanHoldsAreSpokenInPieces) {
    load_units("1 0  а 10 1 2 3 4 5 6 7 8 9 10  END");
    // The text gives 17000 letter codes. One more letter in the first plan would bring it to
    // 16002, so the other 101 letters go into the second. Code 10 comes last in each letter, so
    // its count shows that none was lost at the cut.
    auto plans = plans_of(std::string(1700, utf8_to_cp1251("а")[0]));
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].size(), 15992u);  // 1599 letters and the two spaces
    EXPECT_EQ(count_of(plans, 10), 1700);
}

TEST_F(LongUtteranceTest, MoreCodesThanTheTokenListHoldsAreSpokenInPieces) {
    // б ends the plan, so only the token list fills up: 10 codes a letter.
    load_units("1 0  а 10 1 2 3 4 5 6 7 8 9 10  б 1 -1  END");
    // The -1 of б ends the first plan right after its opening space, however many letters follow.
    // The second plan's 101 letters leave 2499, or 24990 codes, for the first piece.
    std::string text = utf8_to_cp1251("б") + std::string(2600, utf8_to_cp1251("а")[0]);
    auto plans = plans_of(text);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0], std::vector<int>{0});
    EXPECT_EQ(plans[1].size(), 101u * 10 + 2);
}

TEST_F(LongUtteranceTest, ANulInsideTheTextDoesNotEndIt) {
    load_units("1 0  а 1 1  . 1 3  END");
    // The length 3 is needed, as a string built from the bare literal would stop at the NUL. The
    // NUL comes out as code 0, like a space.
    auto plans = plans_of(std::string("\xE0\0\xE0", 3));
    EXPECT_EQ(plans, (std::vector<std::vector<int>>{{0, 1, 0, 1, 0, 3}}));
}

TEST_F(LongUtteranceTest, ALetterRuleWhoseReplacementIsANulByteLeavesTheTextWhole) {
    const std::string rule("\xED \0x 1 \xEA", 8);  // н, a token beginning with NUL, 1, к
    ASSERT_TRUE(load_letter_rule_file(engine, folder.write("l.txt", rule).c_str()));
    // Here н does stand before к, so the rule would match, and writing its NUL would cut the C
    // string down to one space.
    char text[] = " \xED\xEA ";
    apply_letter_rule(engine, text);
    EXPECT_EQ(std::string(text), " \xED\xEA ");
}

TEST_F(LongUtteranceTest, AGrowingPassThatWouldNotFitLeavesTheTextAsItWas) {
    load_units("1 0  END");
    ASSERT_TRUE(
        load_abbreviation_file(engine, folder.write("a.txt", utf8_to_cp1251("г. година")).c_str()));
    // Space and а both count as followers, so each а of " аа " becomes ааа: 1 + 3 + 3 + 1 = 8
    // bytes, or 9 with the closing NUL.
    ASSERT_TRUE(load_expansion_file(
        engine, folder.write("e.txt", utf8_to_cp1251("1 а 2 x x а ааа")).c_str()));
    struct Case {
        const char* name;
        const char* utf8_text;
        int fitting_capacity;  // the text grows to capacity - 1 bytes
        bool (*pass)(const SpeechEngine&, char*, int);
    } cases[] = {
        {"abbreviations", " г. ", 10,
         [](const SpeechEngine& e, char* t, int c) { return expand_abbreviations(e, t, c); }},
        {"expansion", " аа ", 9,
         [](const SpeechEngine& e, char* t, int c) { return expand_letters(e, t, c); }},
        {"spaces", "аб", 4,
         [](const SpeechEngine& e, char* t, int c) { return remove_spaces(e, t, c); }},
    };
    for (const Case& c : cases) {
        const std::string before = utf8_to_cp1251(c.utf8_text);
        char text[text_buffer_capacity] = {};
        before.copy(text, before.size());
        // A refused pass must change nothing, because the next call works on the same buffer and
        // must still find the first text there.
        EXPECT_FALSE(c.pass(engine, text, c.fitting_capacity - 1)) << c.name;
        EXPECT_EQ(std::string(text), before) << c.name;
        EXPECT_TRUE(c.pass(engine, text, c.fitting_capacity)) << c.name;
        EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(c.fitting_capacity - 1)) << c.name;
    }
}

}  // namespace
