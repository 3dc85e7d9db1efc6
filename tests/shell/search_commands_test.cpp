// The search commands over a real edit control: the remembered position, the wrap to the top
// after a failure, the selection and the scrolling of a hit.

#include "shell/search_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp1251_literal.h"
#include "platform/qt/qt_edit_control.h"

namespace {

constexpr std::int32_t no_hit = -1;

struct SearchStep {
    const char* pattern;
    std::int32_t hit;  // start of the expected hit, or no_hit
    // A hit leaves the position one past its start, not past its end, so overlapping hits are
    // found; a failure sets it to 0. With "aa" in "aaa" the hits are at 0 and 1, then the failure
    // from position 2 brings it back to 0.
    std::int32_t search_pos_after;
};

struct SearchCase {
    const char* name;
    const char* text;
    std::int32_t search_pos;
    std::vector<SearchStep> steps;
};

// Offsets count bytes, and a cp1251 letter is one byte: in "град София и софия" the last word
// starts at 4 + 1 + 5 + 1 + 1 + 1 = 13. The empty pattern still hits at 3, the end of "abc", and
// fails only from position 4.
const std::vector<SearchCase> search_cases = {
    {"empty pattern steps one character and fails past the end",
     "abc",
     0,
     {{"", 0, 1}, {"", 1, 2}, {"", 2, 3}, {"", 3, 4}, {"", no_hit, 0}, {"", 0, 1}}},
    {"pattern longer than the text fails at once", "ab", 1, {{"abc", no_hit, 0}}},
    {"pattern longer than the rest of the text fails", "abcab", 3, {{"cab", no_hit, 0}}},
    {"occurrence ending at the end of the text", "xxab", 0, {{"ab", 2, 3}}},
    {"after the last occurrence one silent failure, then the first again",
     "ab ab",
     0,
     {{"ab", 0, 1}, {"ab", 3, 4}, {"ab", no_hit, 0}, {"ab", 0, 1}}},
    {"new pattern goes on after the previous hit", "cd ab cd", 0, {{"ab", 3, 4}, {"cd", 6, 7}}},
    {"capitals do not find small letters",
     "град София и софия"_cp1251,
     0,
     {{"СОФИЯ"_cp1251, no_hit, 0}, {"софия"_cp1251, 13, 14}}},
    {"overlapping occurrences", "aaa", 0, {{"aa", 0, 1}, {"aa", 1, 2}, {"aa", no_hit, 0}}},
    {"a candidate inside a partial match", "aaab", 0, {{"aab", 1, 2}}},
    {"first-byte scan over Cyrillic bytes",
     "ябълка, круша, ябълково"_cp1251,
     0,
     {{"ябълков"_cp1251, 15, 16}}},
    {"pattern missing from the text", "one two three", 4, {{"four", no_hit, 0}}},
    {"search position past the end after the text shrank", "ab", 9, {{"a", no_hit, 0}}},
};

class SearchCommandsTest : public ::testing::Test {
protected:
    bool search(const char* pattern) {
        // strncpy fills the rest of the buffer with zeros, so a short pattern keeps no tail of a
        // longer one before it.
        std::strncpy(state.search_text, pattern, sizeof state.search_text - 1);
        return search_from_position(state, edit);
    }
    SearchState state;
    QtEditControl edit{nullptr};
};

TEST_F(SearchCommandsTest, CasesOverTheEditControl) {
    for (const SearchCase& search_case : search_cases) {
        SCOPED_TRACE(search_case.name);
        ASSERT_TRUE(edit.set_text(search_case.text));
        edit.set_selection(0, 0);
        // Only the first step starts from the case's own position; later steps go on from where
        // the step before left it. The state and the control live through the whole loop, so text,
        // selection and position are set anew for each case.
        state.search_pos = search_case.search_pos;
        for (const SearchStep& step : search_case.steps) {
            SCOPED_TRACE(step.pattern);
            // A failed step must keep the selection of the hit before it, so it is read before the
            // search.
            const EditSelection before = edit.selection();
            const bool found = search(step.pattern);
            if (step.hit == no_hit) {
                EXPECT_FALSE(found);
                EXPECT_EQ(edit.selection().start, before.start);
                EXPECT_EQ(edit.selection().end, before.end);
            } else {
                ASSERT_TRUE(found);
                const auto length = static_cast<std::int32_t>(std::strlen(step.pattern));
                EXPECT_EQ(state.hit.start, step.hit);
                EXPECT_EQ(state.hit.end, step.hit + length);
                EXPECT_EQ(edit.selection().start, step.hit);
                EXPECT_EQ(edit.selection().end, step.hit + length);
            }
            EXPECT_EQ(state.search_pos, step.search_pos_after);
        }
    }
}

// Empty text differs from an ordinary failure: the search returns false, but the position stays 5
// instead of going to 0, with an empty pattern too.
TEST_F(SearchCommandsTest, EmptyTextLeavesThePositionAlone) {
    ASSERT_TRUE(edit.set_text(""));
    state.search_pos = 5;
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search(""));
    EXPECT_EQ(state.search_pos, 5);
}

TEST_F(SearchCommandsTest, HitLineScrollsToTheTop) {
    std::string text;
    for (int line = 0; line < 200; ++line) {
        text += "line " + std::to_string(line) + "\r\n";
    }
    ASSERT_TRUE(edit.set_text(text.c_str()));
    edit.resize(300, 200);
    edit.show();
    QApplication::processEvents();
    ASSERT_TRUE(search("line 120\r"));
    EXPECT_EQ(edit.line_from_position(state.hit.start), 120);
    EXPECT_EQ(edit.first_visible_line(), 120);
    state.search_pos = 0;
    ASSERT_TRUE(search("line 40\r"));
    EXPECT_EQ(edit.first_visible_line(), 40);
}

}  // namespace
