#pragma once
// The file-type filters of the open and save dialogs, index 1 first.

#include <array>

#include "platform/dialogs.h"

constexpr int kFileFilterCount = 9;

const std::array<FileFilter, kFileFilterCount>& file_filters();
