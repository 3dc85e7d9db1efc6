#pragma once
// MIK, the Bulgarian DOS Cyrillic code page, read into Windows-1251. One way only: documents
// are always written in Windows-1251.

#include <string>

// Bytes 0x80..0xBF (MIK's А..я) are raised by 0x40 to their Windows-1251 places; every other
// byte stays as it is.
unsigned char mik_to_cp1251(unsigned char byte);
void convert_mik_to_cp1251(std::string& text);
