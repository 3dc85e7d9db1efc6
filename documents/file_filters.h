#pragma once
// The file-type filters of the open and save dialogs, index 1 first.

#include <array>
#include <string>

struct FileFilter {
    std::string label;    // Windows-1251
    std::string pattern;  // what the filter lists; pair 8 names "*.glg" yet lists "*.slv"
};

constexpr int kFileFilterCount = 9;

const std::array<FileFilter, kFileFilterCount>& file_filters();
