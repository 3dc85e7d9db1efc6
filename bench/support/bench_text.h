#pragma once
// Texts the benchmarks type, speak, search and save: Windows-1251 bytes of a given size.

#include <cstddef>
#include <string>
#include <string_view>

// The piece repeated as often as it fits whole into the given number of bytes.
std::string repeated_text(std::string_view piece, std::size_t bytes);

// Bulgarian lines ending in CR LF ("Добре дошли в КИВО: …"), as many as fit into the bytes.
std::string welcome_lines(std::size_t bytes);
