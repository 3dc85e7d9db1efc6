#pragma once
// Where the memory file lives, chosen at start-up (tests use a temporary folder).

#include <string>

inline std::string memory_file_location;
