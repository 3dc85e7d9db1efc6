#pragma once
// Loading a file into the editor, and the commands that do it: New, Open, Open MIK, Reload and
// dropped files. Every opening goes through open_document.

#include <string>
#include <vector>

#include "documents/document_state.h"

// Reads path by the current text code. True when the text was read; never shows a message.
bool open_document(const char* path);
bool open_mik_document(const char* path);
// Reads path by the given code instead of the current one; nothing changes when no file
// matches.
bool open_document_as(const char* path, TextCode code);

// Titles the main window with the base caption, " [", path and "]".
void set_document_title(const char* path);

void new_document();
void open_document_command(TextCode code);  // Open with 1251, Open MIK with MIK
void reload_document();
void open_dropped_files(const std::vector<std::string>& files);
