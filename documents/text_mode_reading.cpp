/*
 * Filters the string in place in one pass, sliding kept bytes left: "a\r\nb" becomes "a\nb", while
 * a lone CR stays.
 */
#include "documents/text_mode_reading.h"

void apply_text_mode(std::string& bytes) {
    constexpr char kCtrlZ = '\x1A';
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == kCtrlZ) {
            break;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        bytes[kept++] = c;
    }
    bytes.resize(kept);
}
