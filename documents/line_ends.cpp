/*
 * Adds the missing CR before bare LFs: "a\nb" becomes "a\r\nb", while an existing CR LF stays.
 */
#include "documents/line_ends.h"

void append_with_dos_line_ends(std::string& out, std::string_view bytes, char& previous) {
    for (char byte : bytes) {
        if (byte == '\n' && previous != '\r') {
            out += '\r';
        }
        out += byte;
        previous = byte;
    }
}
