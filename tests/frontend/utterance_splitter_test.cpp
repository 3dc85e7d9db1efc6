/*
 * Tests cutting a text into utterances at punctuation marks, and the skip and stop requests that
 * move or end the scan. The scan object carries the position from one next_utterance call to the
 * next, while the length and the requests are atomics that can change between calls. The helper
 * split turns the returned views into byte spans and raises a case's requests at the chosen
 * moment. As the expected spans show, a mark cuts when it lies more than the length beyond the
 * start of the utterance, and it then opens the next one.
 */
#include "frontend/utterance_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// 45 bytes with marks at 10 (,), 22 (?), 33 (.), 37 (,) and 44 (!).
std::string marked_text() {
    std::string text(45, 'a');
    // The spaces fall at 5, 11, 17 and so on up to 41, clear of the marks, and no expected span is
    // cut at them.
    for (int i = 5; i < 45; i += 6) {
        text[i] = ' ';
    }
    text[10] = ',';
    text[22] = '?';
    text[33] = '.';
    text[37] = ',';
    text[44] = '!';
    return text;
}

// With idle the requests are raised before the first call, with after_first once one utterance has
// been returned.
enum class When { idle, after_first };
// The values are separate bits, so a case can combine them with |.
enum Request { none = 0, forward = 1, back = 2, stop = 4 };

struct Flags {
    std::atomic<std::int32_t> stop_speaking{0};
    std::atomic<std::int32_t> skip_forward{0};
    std::atomic<std::int32_t> skip_back{0};

    void raise(int requests) {
        skip_forward = (requests & forward) ? 1 : 0;
        skip_back = (requests & back) ? 1 : 0;
        stop_speaking = (requests & stop) ? 1 : 0;
    }
    // Hands out the addresses of the members, so this object must outlive the result.
    SpeakingRequests requests() { return {&stop_speaking, &skip_forward, &skip_back}; }
};

using Span = std::pair<int, int>;  // first and last byte; {0, -1} is the empty utterance

// The changed_length has an effect just together with after_first, the branch of split that reads
// it.
struct SplitCase {
    const char* name;
    int utterance_length;
    int requests;
    When when;
    int changed_length;  // utterance_length from the request on; 0 keeps it
    std::vector<Span> utterances;
};

std::vector<Span> split(const std::string& text, const SplitCase& c, Flags& flags) {
    std::atomic<std::int32_t> length{c.utterance_length};
    UtteranceScan scan{text};
    SpeakingRequests requests = flags.requests();
    if (c.when == When::idle) {
        flags.raise(c.requests);
    }
    std::vector<Span> spans;
    std::string_view utterance;
    while (next_utterance(scan, length, requests, utterance)) {
        // The view points into text, so the pointer difference is the byte offset.
        int first = static_cast<int>(utterance.data() - text.data());
        spans.emplace_back(first, first + static_cast<int>(utterance.size()) - 1);
        // The size test holds for the first utterance alone, so a request that the scan has
        // cleared is not raised again.
        if (spans.size() == 1 && c.when == When::after_first) {
            flags.raise(c.requests);
            if (c.changed_length != 0) {
                length = c.changed_length;
            }
        }
    }
    return spans;
}

TEST(UtteranceSplitter, CutsTheMarkedTextAsTheRequestsSay) {
    // With length 15 the comma at 10 is too near to 0, so the cut is at 22. From there the comma
    // at 37 is exactly 15 away, which is not enough, so the next cut is at 44. A skip moves the
    // start by the length: from 22 forward to 37 or back to 7. Length 23 leads back to -1, which
    // becomes 0; length 30 leads forward to 52, past the 45 bytes, and ends the scan.
    const SplitCase cases[] = {
        {"no request", 15, none, When::idle, 0, {{0, 21}, {22, 43}, {44, 44}}},
        {"one utterance", 300, none, When::idle, 0, {{0, 44}}},
        {"short utterances",
         5,
         none,
         When::idle,
         0,
         {{0, 9}, {10, 21}, {22, 32}, {33, 43}, {44, 44}}},
        {"forward", 15, forward, When::after_first, 0, {{0, 21}, {37, 44}}},
        {"back", 15, back, When::after_first, 0, {{0, 21}, {7, 32}, {33, 44}}},
        {"forward and back cancel",
         15,
         forward | back,
         When::after_first,
         0,
         {{0, 21}, {22, 43}, {44, 44}}},
        {"stop", 15, stop, When::after_first, 0, {{0, 21}}},
        {"back while idle", 15, back, When::idle, 0, {}},
        {"forward while idle", 15, forward, When::idle, 0, {{15, 32}, {33, 44}}},
        {"back beyond the start", 15, back, When::after_first, 23, {{0, 21}, {0, 32}, {33, 44}}},
        {"forward beyond the end", 15, forward, When::after_first, 30, {{0, 21}}},
        {"negative length counts as 0",
         -3,
         none,
         When::idle,
         0,
         {{0, 9}, {10, 21}, {22, 32}, {33, 36}, {37, 43}, {44, 44}}},
    };
    const std::string text = marked_text();
    for (const SplitCase& c : cases) {
        Flags flags;
        EXPECT_EQ(split(text, c, flags), c.utterances) << c.name;
        // A skip has to be cleared once it is carried out, or it would act again at the next call.
        EXPECT_EQ(flags.skip_forward, 0) << c.name;
        EXPECT_EQ(flags.skip_back, 0) << c.name;
    }
}

TEST(UtteranceSplitter, AnEmptyTextIsOneEmptyUtterance) {
    std::atomic<std::int32_t> length{300};
    UtteranceScan scan{std::string_view()};
    // Starts non-empty, so the check below proves that the call wrote it.
    std::string_view utterance = "x";
    ASSERT_TRUE(next_utterance(scan, length, {}, utterance));
    EXPECT_TRUE(utterance.empty());
    EXPECT_FALSE(next_utterance(scan, length, {}, utterance));
}

TEST(UtteranceSplitter, OnlyTheSixMarksCut) {
    // With length 0 a mark cuts anywhere after the first byte of an utterance, so the mark that
    // opens one does not end it at once. The colon, hyphen and newline stay inside the last
    // utterance.
    std::atomic<std::int32_t> length{0};
    const std::string text = "a!b)c,d.e;f?g:h-i\nj";
    UtteranceScan scan{text};
    std::vector<std::string> utterances;
    std::string_view utterance;
    while (next_utterance(scan, length, {}, utterance)) {
        utterances.emplace_back(utterance);
    }
    EXPECT_EQ(utterances,
              (std::vector<std::string>{"a", "!b", ")c", ",d", ".e", ";f", "?g:h-i\nj"}));
}

// The mark that completes an utterance is known while it is spoken, though the next one
// begins with it; the last utterance has none.
TEST(UtteranceSplitter, TheMarkAfterAnUtteranceIsTheOneThatCompletedIt) {
    std::atomic<std::int32_t> length{0};
    const std::string text = "a?b,c";
    UtteranceScan scan{text};
    std::string marks;
    std::string_view utterance;
    while (next_utterance(scan, length, {}, utterance)) {
        // The absence of a mark is reported as a null character and written as the digit 0, so
        // that it shows in the compared string.
        marks += mark_after(scan) == '\0' ? '0' : mark_after(scan);
    }
    EXPECT_EQ(marks, "?,0");
}

}  // namespace
