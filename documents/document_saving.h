#pragma once
// Writing the editor's text to a file: Save and what Save as writes.

#include <cstdint>

class MainWindow;

// Writes the whole text in Windows-1251, as the editor holds it (a MIK document with CR LF
// line ends), in place of path, then makes path the current path, titles the window with it
// and marks the text saved. False, with the old file and every state as they were, when any
// part of the text could not be written.
bool write_document_file(const char* path);
// The editor's stream-out callback; cookie is the document being written.
std::int32_t stream_out_chunk(void* cookie, const char* bytes, std::int32_t count,
                              std::int32_t* written);

void save_document();
void save_as_document();
// The box a failed save shows.
void show_save_failure(MainWindow* owner);
