/*
 * Tests loading a unit table from a text file and finding the unit that matches at a position of a
 * text. The fixture converts a UTF-8 token list to CP1251, stores it as units.txt and loads it
 * into its engine; a lookup then returns a row index into that engine's table, or -1. The token
 * lists begin with the code count and codes of the space unit, followed by rows of text, code
 * count and codes, up to END. Two tests compare with a second way of getting the answer: a
 * selection sort written out here and a plain scan.
 */
#include "frontend/unit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"

namespace {

// The length bounds the copy, because a seven-byte text has no terminator after it.
std::string unit_text(const UnitEntry& unit) {
    return std::string(unit.text, unit.length);
}

class UnitTableTest : public testing::Test {
protected:
    // Overwrites the same file at each call, so a second load within a test is a reload into the
    // same engine. The conversion makes a Cyrillic letter one byte, which is why the lengths
    // checked below equal letter counts.
    bool load(const std::string& utf8_tokens) {
        return load_unit_table(engine,
                               folder.write("units.txt", utf8_to_cp1251(utf8_tokens)).c_str());
    }
    int match(const std::string& utf8_text) {
        std::string text = utf8_to_cp1251(utf8_text);
        return match_unit(engine, text.c_str(), 0);
    }

    TempFolder folder;
    std::unique_ptr<SpeechEngine> owner = std::make_unique<SpeechEngine>();
    // Members are initialised in order of declaration, so owner must stay above this reference.
    SpeechEngine& engine = *owner;
};

TEST_F(UnitTableTest, RowsAreOrderedLongestFirstWithTheSpaceUnitAmongThem) {
    // The head gives the space unit two codes, 7 and 8, and the checks below expect it to keep
    // just the first. By length the rows are стр (3), ст (2), then а and the space (1).
    ASSERT_TRUE(load("2 7 8  а 1 1  стр 3 1 2 3  ст 0  END"));
    ASSERT_EQ(engine.text.units_count, 4);
    EXPECT_EQ(engine.text.units[0].length, 3);
    EXPECT_EQ(engine.text.units[0].code_count, 3);
    EXPECT_EQ(engine.text.units[1].length, 2);
    EXPECT_EQ(engine.text.units[1].code_count, 0);
    const UnitEntry& space = engine.text.units[match(" ")];
    EXPECT_EQ(unit_text(space), " ");
    EXPECT_EQ(space.code_count, 1);
    EXPECT_EQ(space.codes[0], 7);
}

// Voices have always been read with a selection sort, which does not keep equal lengths in
// their order: of two rows of the same text, the one it leaves first is the one spoken.
TEST_F(UnitTableTest, RowsOfOneLengthStandAsASelectionSortLeavesThem) {
    // Traced with the row codes, the file order is 0 1 3 2 4. The first swap brings аа (3) to the
    // front: 3 1 0 2 4. The second exchanges а (1) with бб (4): 3 4 0 2 1. So the а with code 2
    // now stands before the one with code 1.
    ASSERT_TRUE(load("1 0  а 1 1  аа 1 3  а 1 2  бб 1 4  END"));
    EXPECT_EQ(engine.text.units[match("а")].codes[0], 2);

    std::mt19937 random(7);
    std::string file = "1 0\n";
    std::vector<UnitEntry> expected(1);
    expected[0].text[0] = ' ';
    expected[0].length = 1;
    // A text repeats one of three letters one to four times, so the 499 rows share at most 12
    // texts and ties are plentiful. The row number stored as the code tells them apart.
    for (int row = 1; row < 500; ++row) {
        const std::string text(1 + random() % 4, static_cast<char>('a' + random() % 3));
        file += text + " 1 " + std::to_string(row) + "\n";
        UnitEntry unit{};
        std::copy(text.begin(), text.end(), unit.text);
        unit.length = static_cast<std::uint8_t>(text.size());
        unit.codes[0] = static_cast<std::int16_t>(row);
        expected.push_back(unit);
    }
    for (std::size_t a = 0; a < expected.size(); ++a) {
        std::size_t best = a;
        for (std::size_t b = a + 1; b < expected.size(); ++b) {
            // The strict comparison keeps the earliest of equally long rows; with >= the last one
            // would be swapped forward and the expected order would differ.
            best = expected[b].length > expected[best].length ? b : best;
        }
        std::swap(expected[a], expected[best]);
    }
    ASSERT_TRUE(load(file + "END"));
    ASSERT_EQ(engine.text.units_count, 500);
    for (int u = 0; u < 500; ++u) {
        EXPECT_EQ(engine.text.units[u].codes[0], expected[u].codes[0]) << u;
    }
}

TEST_F(UnitTableTest, AFileThatCannotBeOpenedLeavesAnEmptyTable) {
    ASSERT_TRUE(load("1 0  а 1 1  END"));
    // The failed load must also clear the row loaded just before, or the lookup would still find
    // it.
    EXPECT_FALSE(load_unit_table(engine, (folder.path() / "missing.txt").c_str()));
    EXPECT_EQ(engine.text.units_count, 0);
    EXPECT_EQ(match("а"), -1);
}

TEST_F(UnitTableTest, AFileWithoutEndKeepsItsCompleteRowsAndDropsTheCutOne) {
    // The row б announces two codes but the file ends after one. The count of 2 is the space unit
    // and а, and the load still reports success.
    ASSERT_TRUE(load("1 0  а 1 1  б 2 3"));
    EXPECT_EQ(engine.text.units_count, 2);
    EXPECT_GE(match("а"), 0);
    EXPECT_EQ(match("б"), -1);
}

TEST_F(UnitTableTest, ATokenOfTheWrongKindEndsTheTable) {
    // The x stands where a code count belongs. Reading stops there, so the well-formed row of в
    // behind it is not taken.
    ASSERT_TRUE(load("1 0  а 1 1  б x 2  в 1 3  END"));
    EXPECT_EQ(engine.text.units_count, 2);
    EXPECT_EQ(match("в"), -1);
}

TEST_F(UnitTableTest, WhatExceedsARowIsLeftOutAndReadingStaysInStep) {
    // Twelve codes keep the first ten; an eight-byte text drops its row; both are read whole.
    ASSERT_TRUE(load("1 0  а 12 1 2 3 4 5 6 7 8 9 10 11 12  абвгдежз 1 5  б 1 6  END"));
    ASSERT_EQ(engine.text.units_count, 3);
    const UnitEntry& a = engine.text.units[match("а")];
    EXPECT_EQ(a.code_count, 10);
    EXPECT_EQ(a.codes[9], 10);
    EXPECT_EQ(engine.text.units[match("б")].codes[0], 6);
    // Had the eight-byte row been cut to seven bytes instead of dropped, it would match this text.
    EXPECT_EQ(unit_text(engine.text.units[match("абвгдеж")]), "\xE0");  // only а matches there
}

TEST_F(UnitTableTest, SevenByteTextsFitWithoutTerminator) {
    ASSERT_TRUE(load("1 0  абвгдеж 1 5  END"));
    EXPECT_EQ(engine.text.units[0].length, 7);
    EXPECT_EQ(match("абвгдеж"), 0);
    EXPECT_EQ(match("абвгде"), -1);  // the text ends before the unit does
}

TEST_F(UnitTableTest, RowsBeyondTheCapacityAreLeftOut) {
    std::string file = "1 0 ";
    for (int i = 0; i < 600; ++i) {
        file += " u" + std::to_string(i) + " 1 " + std::to_string(i % 100);
    }
    ASSERT_TRUE(load(file + " END"));
    // The space unit and u0 to u538 fill the 540 places. Without a row for u539 the lookup falls
    // back to the longest prefix present, u53.
    EXPECT_EQ(engine.text.units_count, unit_capacity);
    EXPECT_EQ(unit_text(engine.text.units[match("u538")]), "u538");
    EXPECT_EQ(unit_text(engine.text.units[match("u539")]), "u53");
}

TEST_F(UnitTableTest, CodesOutsideSixteenBitsSaturate) {
    // Plain wrapping to 16 bits would turn 40000 into -25536 instead.
    ASSERT_TRUE(load("1 0  а 2 40000 -40000  END"));
    const UnitEntry& a = engine.text.units[match("а")];
    EXPECT_EQ(a.codes[0], 32767);
    EXPECT_EQ(a.codes[1], -32768);
}

TEST_F(UnitTableTest, ASpaceUnitWithoutCodesSpeaksNothing) {
    ASSERT_TRUE(load("0  а 1 1  END"));
    EXPECT_EQ(engine.text.units[match(" ")].code_count, 0);
    EXPECT_EQ(engine.text.units[match("а")].codes[0], 1);
}

TEST_F(UnitTableTest, AReloadWithAShorterTableLeavesNoOldRowInUse) {
    ASSERT_TRUE(load("1 0  а 1 1  б 1 2  в 1 3  END"));
    ASSERT_TRUE(load("1 0  г 1 4  END"));
    EXPECT_EQ(engine.text.units_count, 2);
    EXPECT_EQ(match("а"), -1);
    EXPECT_EQ(match("в"), -1);
    EXPECT_GE(match("г"), 0);
}

TEST_F(UnitTableTest, TheFirstByteIndexFindsTheRowTheScanFinds) {
    // Many rows sharing first bytes, duplicates included, over random texts of few letters.
    std::mt19937 random(2004);
    const std::string letters = utf8_to_cp1251("аб ст.");
    std::string file = "1 0";
    for (int i = 0; i < 300; ++i) {
        std::string text;
        int length = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < length; ++k) {
            char letter = letters[random() % letters.size()];
            // A space would split the token in the file, so x takes its place. The searched text
            // has no x, so such rows match nowhere.
            text += letter == ' ' ? 'x' : letter;
        }
        file += " " + text + " 1 " + std::to_string(i % 100);
    }
    // The letters are CP1251 already, so the file is written directly; load would convert them a
    // second time.
    ASSERT_TRUE(load_unit_table(engine, folder.write("units.txt", file + " END").c_str()));
    std::string text;
    for (int k = 0; k < 5000; ++k) {
        text += letters[random() % letters.size()];
    }
    for (int pos = 0; pos <= static_cast<int>(text.size()); ++pos) {
        ASSERT_EQ(match_unit(engine, text.c_str(), pos),
                  match_unit_by_scan(engine, text.c_str(), pos))
            << pos;
    }
}

}  // namespace
