/*
 * Builds texts from whole copies of one piece, so a result may fall short of the asked size but
 * never exceeds it.
 */
#include "bench/support/bench_text.h"

#include "platform/cp1251.h"

std::string repeated_text(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    // An empty piece would never fill the text, so it yields an empty one. A 4-byte piece and a
    // limit of 10 give 8 bytes.
    while (!piece.empty() && text.size() + piece.size() <= bytes) {
        text += piece;
    }
    return text;
}

std::string welcome_lines(std::size_t bytes) {
    // Converted before repeating, so the size limit counts Windows-1251 bytes.
    const std::string line =
        utf8_to_cp1251("Добре дошли в КИВО: редактор, който чете текста на глас.\r\n");
    return repeated_text(line, bytes);
}
