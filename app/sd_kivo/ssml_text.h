#pragma once
// The text of an SSML message as the module speaks it: tags removed, character entities
// decoded, and the message cut at its <mark/> elements.

#include <string>
#include <string_view>
#include <vector>

// A stretch of plain UTF-8 text, then the name of the mark that stands right after it
// (empty when the stretch ends the message without a mark).
struct MessagePiece {
    std::string text;
    std::string mark;
};

// Reads any text as SSML: every tag is dropped, except that a <mark name="..."/> ends a piece
// and <break/> becomes a space. Entities (&lt; &gt; &amp; &quot; &apos; &#N; &#xN;) are
// decoded; an entity that is not understood stays as written. A tag left open at the end is
// dropped. The result always holds at least one piece.
std::vector<MessagePiece> read_ssml(std::string_view ssml);
