#pragma once
// The search commands: the search dialog (Ctrl+Q) and "search again" (Ctrl+W). A search goes
// on from a remembered position, not from the caret, and starts again at the top after a
// search that found nothing.

#include <cstdint>

#include "documents/search.h"
#include "platform/template_dialog.h"

class EditControl;
class StatusBar;
class MainWindow;

struct SearchState {
    char search_text[256] = {};   // the last pattern taken from the dialog, at most 254 bytes
    std::int32_t search_pos = 0;  // where the next search's first window starts
    SearchHit hit;                // the last hit
    StatusBar* status_line = nullptr;  // told whether each search found something
};

// Searches edit from search_pos for the zero-terminated search_text. A hit is kept, search_pos
// moves one past its start (so overlapping occurrences are found), the hit's line scrolls to
// the top and the hit is selected and kept visible without the focus. A failure returns
// search_pos to 0, except on an empty text.
bool search_from_position(SearchState& search, EditControl& edit);

// The search command: the dialog over the editor, owned by owner.
void open_search_dialog(MainWindow* owner, SearchState& search, EditControl& edit);
// The procedure of the search dialog.
bool search_dialog_proc(SearchState& search, EditControl& edit, Dialog& dialog,
                        const DialogEvent& event);
// Search again: the last pattern again, without the dialog.
void search_again(SearchState& search, EditControl& edit);
