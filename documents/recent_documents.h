#pragma once
// The entries of the first popup that reopen documents: the last document of the previous
// run (command_id::last_document) and the recent documents of this one.

// Called after a successful opening or saving through the dialog: the path and the current
// text code go into the next slot, and the slot's item shows the path.
void add_recent_document(const char* path);

void open_last_document();
void open_recent_document(int command);
