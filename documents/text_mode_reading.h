#pragma once
// The DOS text-mode reading MIK files were written for: a CR directly before an LF is
// dropped, and a Ctrl-Z byte ends the data. Linux has no text mode, so we apply it ourselves.

#include <string>

void apply_text_mode(std::string& bytes);
