/*
 * Compares find_next on a Qt edit control with a plain search, over thousands of short random
 * texts and patterns, and checks that an empty text gives no hit. The program has its own main
 * because the control needs a QApplication before the first test makes one.
 */
#include "documents/search.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/qt_edit_control.h"

namespace {

constexpr std::int32_t no_hit = -1;

class SearchTest : public ::testing::Test {
protected:
    QtEditControl edit{nullptr};
};

// The first position from `from` on where the whole pattern stands, or no_hit.
std::int32_t first_occurrence(const std::string& text, const std::string& pattern,
                              std::int32_t from) {
    // Adding the pattern's length, rather than subtracting it from the text's size, keeps a longer
    // pattern from wrapping the unsigned number. An empty pattern stands at any position up to the
    // text's end: in three bytes it is found from 3 but not from 4.
    for (std::size_t at = static_cast<std::size_t>(from); at + pattern.size() <= text.size();
         ++at) {
        if (text.compare(at, pattern.size(), pattern) == 0) {
            return static_cast<std::int32_t>(at);
        }
    }
    return no_hit;
}

TEST_F(SearchTest, FindsTheFirstOccurrenceFromThePosition) {
    std::uint32_t seed = 12345;
    // The fixed seed makes a failing round come back on each run. The shift drops the low bits,
    // which repeat soonest in such a generator.
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text(next(13) + 1, 'a');
        for (char& byte : text) {
            // Two bytes in three are 'a', so partial matches and repeats are frequent.
            byte = "aab"[next(3)];
        }
        std::string pattern(next(5), 'a');
        for (char& byte : pattern) {
            byte = "ab"[next(2)];
        }
        // The start may lie at the text's end or one past it, where nothing but an empty pattern
        // at the end itself can be found.
        const auto from =
            static_cast<std::int32_t>(next(static_cast<std::uint32_t>(text.size()) + 2));
        SCOPED_TRACE(text + " / " + pattern + " from " + std::to_string(from));
        ASSERT_TRUE(edit.set_text(text.c_str()));
        const std::int32_t expected = first_occurrence(text, pattern, from);
        const std::optional<SearchHit> hit = find_next(edit, pattern, from);
        ASSERT_EQ(hit.has_value(), expected != no_hit);
        if (hit) {
            EXPECT_EQ(hit->start, expected);
            EXPECT_EQ(hit->end, expected + static_cast<std::int32_t>(pattern.size()));
        }
    }
}

TEST_F(SearchTest, NothingIsFoundInAnEmptyText) {
    ASSERT_TRUE(edit.set_text(""));
    EXPECT_FALSE(find_next(edit, "a", 0));
    // first_occurrence would find the empty pattern at 0 here, which is why the random texts have
    // at least one byte.
    EXPECT_FALSE(find_next(edit, "", 0));
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs the program too, without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The offscreen platform needs no display. It has to be chosen before QApplication is
        // made, and one set from outside is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
