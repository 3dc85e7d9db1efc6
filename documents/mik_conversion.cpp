/*
 * Converts MIK to Windows-1251 in place, byte for byte, so the length stays the same.
 */
#include "documents/mik_conversion.h"

unsigned char mik_to_cp1251(unsigned char byte) {
    // 0x80 becomes 0xC0 and 0xBF becomes 0xFF.
    return byte >= 0x80 && byte <= 0xBF ? static_cast<unsigned char>(byte + 0x40) : byte;
}

void convert_mik_to_cp1251(std::string& text) {
    for (char& c : text) {
        c = static_cast<char>(mik_to_cp1251(static_cast<unsigned char>(c)));
    }
}
