/*
 * Writes small rule files as cp1251 tokens, loads them into an engine and compares the tables that
 * result. The lists start with a count, while the abbreviation pairs run to a marker or the end of
 * the file. The tests pin down what happens at the edges: tokens longer than one letter, entries
 * beyond a table's room, reloads over older contents and files that cannot be opened. The last
 * test goes through load_rule_tables, where the flags and paths held in the engine decide which
 * files are read.
 */
#include "frontend/rule_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace {

// Each letter has a space before it, so the result can be put straight after a count: "12" becomes
// "12 A B C" and so on. After Z the letters start again at A.
std::string repeated_letters(int count) {
    std::string tokens;
    for (int i = 0; i < count; ++i) {
        tokens += " " + std::string(1, static_cast<char>('A' + i % 26));
    }
    return tokens;
}

// The engine lives for a whole test, so a second load in the same test meets whatever the first
// one left in the tables.
class RuleTablesTest : public testing::Test {
protected:
    std::string file(const std::string& name, const std::string& utf8_tokens) {
        return folder.write(name, utf8_to_cp1251(utf8_tokens));
    }
    std::string missing() const { return (folder.path() / "missing.txt").string(); }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>();
    SpeechEngine& engine = *owner;
};

TEST_F(RuleTablesTest, ExpansionFileFillsFollowersAfterASpaceAndTheRowsInOrder) {
    // Only the first letter of a follower token counts, so шт gives ш. The 3 then announces three
    // pairs of head and replacement.
    ASSERT_TRUE(load_expansion_file(engine, file("e.txt", "2 шт у  3 а аа щ шт ю йу").c_str()));
    EXPECT_EQ(std::string(engine.text.follower_letters), utf8_to_cp1251(" шу"));
    ASSERT_EQ(engine.text.expansion_count, 3);
    EXPECT_EQ(std::string(engine.text.expansion_table[1].head), utf8_to_cp1251("щ"));
    EXPECT_EQ(std::string(engine.text.expansion_table[2].replacement), utf8_to_cp1251("йу"));

    // A reload with both counts zero must clear the old rows and followers, yet the leading space
    // stays.
    ASSERT_TRUE(load_expansion_file(engine, file("e.txt", "0 0").c_str()));
    EXPECT_EQ(std::string(engine.text.follower_letters), " ");
    EXPECT_EQ(engine.text.expansion_count, 0);
}

TEST_F(RuleTablesTest, ExpansionRowsThatDoNotFitAreLeftOutAndKeepTheirPlaces) {
    std::string rows = "0 120";
    for (int i = 0; i < 120; ++i) {
        // The seven-byte replacement in row 2 is too long. Its row is blanked rather than closed
        // up, so row 3 is still found at index 3.
        rows += i == 2 ? " ж жжжжжжж" : " x y";
    }
    ASSERT_TRUE(load_expansion_file(engine, file("e.txt", rows).c_str()));
    EXPECT_EQ(engine.text.expansion_count, expansion_capacity);
    EXPECT_EQ(engine.text.expansion_table[2].head[0], '\0');  // never matches
    EXPECT_EQ(std::string(engine.text.expansion_table[3].replacement), "y");
    EXPECT_EQ(std::string(engine.text.expansion_table[3].head), "x");
}

TEST_F(RuleTablesTest, LetterListsKeepWhatFitsAndEndRightAfterTheirLastLetter) {
    ASSERT_TRUE(
        load_expansion_file(engine, file("e.txt", "150" + repeated_letters(150) + " 0").c_str()));
    // The limit of 99 covers the built-in space too, which is why one letter fewer is kept here
    // than in the space rule list below.
    EXPECT_EQ(std::string(engine.text.follower_letters).size(), 99u);  // the space and 98 letters

    ASSERT_TRUE(load_space_rule_file(engine, file("s.txt", "120" + repeated_letters(120)).c_str()));
    EXPECT_EQ(std::string(engine.text.space_keep_letters).size(), 99u);

    ASSERT_TRUE(
        load_letter_rule_file(engine, file("l.txt", "н м 25" + repeated_letters(25)).c_str()));
    EXPECT_EQ(std::string(engine.text.letter_rule_followers).size(), 19u);

    // Of the twelve first letters nine are kept, but the other three must still be read past.
    // Otherwise J would be taken for the second count and "abc" would not be found.
    ASSERT_TRUE(load_pair_rule_file(
        engine, file("p.txt", "12" + repeated_letters(12) + " 3 a b c").c_str()));
    EXPECT_EQ(std::string(engine.text.pair_from_letters), "ABCDEFGHI");
    EXPECT_EQ(std::string(engine.text.pair_to_letters), "abc");

    // A reload with shorter lists leaves none of the old letters.
    ASSERT_TRUE(load_space_rule_file(engine, file("s.txt", "1 о").c_str()));
    EXPECT_EQ(std::string(engine.text.space_keep_letters), utf8_to_cp1251("о"));
    ASSERT_TRUE(load_pair_rule_file(engine, file("p.txt", "1 б 1 п").c_str()));
    EXPECT_EQ(std::string(engine.text.pair_from_letters), utf8_to_cp1251("б"));
    EXPECT_EQ(std::string(engine.text.pair_to_letters), utf8_to_cp1251("п"));
}

TEST_F(RuleTablesTest, LetterRuleFileGivesFromToAndFollowers) {
    // Each token gives its first letter only: нн gives н, мъ gives м and кк gives к.
    ASSERT_TRUE(load_letter_rule_file(engine, file("l.txt", "нн мъ 2 кк г").c_str()));
    EXPECT_EQ(engine.text.letter_rule_from, utf8_to_cp1251("н")[0]);
    EXPECT_EQ(engine.text.letter_rule_to, utf8_to_cp1251("м")[0]);
    EXPECT_EQ(std::string(engine.text.letter_rule_followers), utf8_to_cp1251("кг"));
}

TEST_F(RuleTablesTest, AbbreviationListEndsAtAFirstTokenOfHashesOrAtTheEndOfTheFile) {
    // Hashes in second place are an ordinary expansion, so ст. is kept. In first place they end
    // the list, and т. after them is not read.
    ASSERT_TRUE(
        load_abbreviation_file(engine, file("a.txt", "г. година  ст. ###  ### x  т. тон").c_str()));
    ASSERT_EQ(engine.text.abbreviation_count, 2);
    EXPECT_EQ(std::string(engine.text.abbreviation_table[1].expansion), "###");
    // Lengths are counted in cp1251 bytes, one a letter, without the closing NUL: "г." is 2 and
    // "година" is 6.
    EXPECT_EQ(engine.text.abbreviation_table[0].text_length, 2);
    EXPECT_EQ(engine.text.abbreviation_table[0].expansion_length, 6);

    // Without a marker every complete pair is kept; a text without its expansion is not.
    ASSERT_TRUE(load_abbreviation_file(engine, file("a.txt", "г. година  т. тон  ст.").c_str()));
    EXPECT_EQ(engine.text.abbreviation_count, 2);
    EXPECT_EQ(std::string(engine.text.abbreviation_table[1].text), utf8_to_cp1251("т."));
}

TEST_F(RuleTablesTest, AbbreviationsThatDoNotFitAreLeftOut) {
    // Texts and expansions of 24 bytes fit, of 25 they do not.
    std::string pairs =
        std::string(24, 'a') + " 24  " + std::string(25, 'a') + " 25  b " + std::string(25, 'b');
    for (int i = 0; i < 120; ++i) {
        pairs += " x" + std::to_string(i) + " y";
    }
    ASSERT_TRUE(load_abbreviation_file(engine, file("a.txt", pairs).c_str()));
    EXPECT_EQ(engine.text.abbreviation_count, abbreviation_capacity);
    EXPECT_EQ(std::string(engine.text.abbreviation_table[0].expansion), "24");
    EXPECT_EQ(std::string(engine.text.abbreviation_table[1].text), "x0");
    EXPECT_EQ(std::string(engine.text.abbreviation_table[99].text), "x98");
}

TEST_F(RuleTablesTest, AFileThatCannotBeOpenedLeavesItsTableEmpty) {
    // These tables are filled first so that the failed loads further down have something to clear.
    ASSERT_TRUE(load_abbreviation_file(engine, file("a.txt", "г. година").c_str()));
    ASSERT_TRUE(load_space_rule_file(engine, file("s.txt", "1 а").c_str()));
    ASSERT_TRUE(load_expansion_file(engine, file("e.txt", "1 а 1 а б").c_str()));
    EXPECT_FALSE(load_abbreviation_file(engine, missing().c_str()));
    EXPECT_FALSE(load_space_rule_file(engine, missing().c_str()));
    EXPECT_FALSE(load_expansion_file(engine, missing().c_str()));
    EXPECT_FALSE(load_letter_rule_file(engine, missing().c_str()));
    EXPECT_FALSE(load_pair_rule_file(engine, missing().c_str()));
    EXPECT_EQ(engine.text.abbreviation_count, 0);
    EXPECT_EQ(engine.text.space_keep_letters[0], '\0');
    EXPECT_EQ(std::string(engine.text.follower_letters), " ");
    EXPECT_EQ(engine.text.expansion_count, 0);
    EXPECT_EQ(engine.text.letter_rule_from, '\0');
    EXPECT_EQ(engine.text.pair_from_letters[0], '\0');
}

// Kept outside the test so that lambdas without captures can add to it. It outlives a test and has
// to be cleared before use.
std::vector<std::string> unopened;

TEST_F(RuleTablesTest, OnlyTheExpansionFileIsReadWhatEverTheFlagsSay) {
    std::strcpy(engine.text.expansion_path, file("e.txt", "1 а 0").c_str());
    std::strcpy(engine.text.space_rule_path, file("s.txt", "1 о").c_str());
    std::strcpy(engine.text.pair_rule_path, missing().c_str());
    std::strcpy(engine.text.letter_rule_path, missing().c_str());
    std::strcpy(engine.text.abbreviation_path, missing().c_str());
    unopened.clear();
    // With the flags still off, the space file is not read although it exists, and the three
    // missing paths are not reported.
    load_rule_tables(engine, [](const char* path) { unopened.push_back(path); });
    EXPECT_EQ(std::string(engine.text.follower_letters), utf8_to_cp1251(" а"));
    EXPECT_EQ(engine.text.space_keep_letters[0], '\0');
    EXPECT_TRUE(unopened.empty());

    engine.text.space_rule_on = 1;
    engine.text.pair_rule_on = 1;
    load_rule_tables(engine, [](const char* path) { unopened.push_back(path); });
    EXPECT_EQ(std::string(engine.text.space_keep_letters), utf8_to_cp1251("о"));
    // The letter and abbreviation paths are missing too, but their flags are off, so the pair
    // file's path is the only one reported.
    EXPECT_EQ(unopened, std::vector<std::string>{missing()});
}

}  // namespace
