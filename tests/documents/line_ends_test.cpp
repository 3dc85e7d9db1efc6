/*
 * Checks that append_with_dos_line_ends turns bare line feeds into CR LF while leaving existing
 * pairs and lone carriage returns alone, however the text is cut into chunks.
 */
#include "documents/line_ends.h"

#include <gtest/gtest.h>

TEST(DosLineEnds, EveryBareLineFeedGetsItsCarriageReturn) {
    struct Case {
        std::vector<std::string> chunks;
        std::string expected;
    } cases[] = {
        {{"a\nb\n"}, "a\r\nb\r\n"},   {{"a\r\nb"}, "a\r\nb"}, {{"\n\n"}, "\r\n\r\n"},
        {{"a\r", "\nb"}, "a\r\nb"},  // a CR LF split between two chunks
        {{"a\r", "b\n"}, "a\rb\r\n"}, {{"", "\n"}, "\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        // Lives across the chunks of one case: after "a\r" it lets the next chunk's "\n" count as
        // already paired.
        char previous = '\0';
        for (const std::string& chunk : c.chunks) {
            append_with_dos_line_ends(out, chunk, previous);
        }
        EXPECT_EQ(out, c.expected);
    }
}
