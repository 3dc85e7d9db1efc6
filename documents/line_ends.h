#pragma once
// DOS line ends for documents that go back to disk as DOS keeps them (MIK documents).

#include <string>
#include <string_view>

// Appends bytes to out with every LF that no CR precedes written as CR LF. previous is the
// last byte of the chunk before (0 at the start) and becomes this chunk's last.
void append_with_dos_line_ends(std::string& out, std::string_view bytes, char& previous);
