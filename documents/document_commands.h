#pragma once
// The document commands of the first popup: New, Open, Open MIK, Reload, Save, Save as, the
// recent documents, the last document of the previous run and dropped files. Each runs in one
// direction: the dialog, then the file, then the recent list, then the window's title.

#include <string>
#include <vector>

#include "documents/document_state.h"
#include "documents/file_dialog.h"
#include "documents/recent_list.h"
#include "platform/cp1251_literal.h"

class EditControl;
class MainWindow;

inline constexpr const char* base_caption = "КИВО 07.05.2004"_cp1251;

// What the document commands work on. The window and the control may be missing (before the
// window exists); the commands then change only the state.
struct DocumentSession {
    MainWindow* main_window = nullptr;
    EditControl* edit_control = nullptr;
    DocumentState document;
    RecentList recent;
    FileDialogMemory file_dialog;
    // The document path of the memory file: at most 50 characters and a zero byte.
    char last_document_path[256] = {};
    int saves = 0;  // files written so far, so that the editor can tell a save succeeded
    bool asking_about_change = false;  // the question of notice_outside_change is open
    int save_error = 0;                // errno of the last failed save
};

// Reads path by the current text code. True when the text was read; never shows a message.
bool open_document(DocumentSession& session, const char* path);
// Reads path by the given code instead of the current one; nothing changes when no file
// matches.
bool open_document_as(DocumentSession& session, const char* path, TextCode code);
// Writes the text in place of path in the code given (UTF-8, or Windows-1251 for any other),
// then makes path the current path, titles the window with it and marks the text saved; a
// document written in UTF-8 becomes a UTF-8 document, one written in Windows-1251 stops being
// one. False, with the old file and every state as they were, on any failure.
bool save_document_to(DocumentSession& session, const char* path, TextCode code);
// What follows a file chosen to open (in the dialog, or on the command line): it is read by the
// current code and listed among the recent documents, or a box says it cannot be opened.
bool open_chosen_document(DocumentSession& session, const char* path);

// Titles the main window with the base caption, " [", path and "]".
void set_document_title(DocumentSession& session, const char* path);

// The open or save-as dialog and what follows a choice: the file read or written, the
// filter kept and the file listed among the recent documents. True after a cancel and after
// success, false after a failure box.
bool run_document_dialog(DocumentSession& session, FileDialogMode mode);

// Before a command replaces the text: while it has unsaved changes, asks whether to save them.
// True when the command may go on: nothing was unsaved, the changes were saved ("Да", through
// the save dialog when the document has no file), or the user chose to drop them ("Не").
bool may_replace_text(DocumentSession& session);

void new_document(DocumentSession& session);
// Open with kTextCodeCp1251, Open MIK with kTextCodeMik.
void open_document_command(DocumentSession& session, TextCode code);
void reload_document(DocumentSession& session);
// The window saw the document's file change: when another program changed it and the text has
// no changes of its own, offers to read it again (once for each change).
void notice_outside_change(DocumentSession& session);
// Save: asks first when the file holds more than the text shows (a zero byte), and when
// another program changed the file since it was read or saved ("Да" writes over it, "Не"
// reads it again, "Отказ" does nothing).
void save_document(DocumentSession& session);
void save_as_document(DocumentSession& session);
void open_dropped_files(DocumentSession& session, const std::vector<std::string>& files);

// After a successful opening or saving through the dialog: the path and the current text code
// go into the next slot, and the slot's item shows the path.
void add_recent_document(DocumentSession& session, const char* path);
// The last-document entry: the memory file's document, read by the current code.
void open_last_document(DocumentSession& session);
// A recent-document entry: its document, read with the code it was opened or saved with.
void open_recent_document(DocumentSession& session, int command);
