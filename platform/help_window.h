#pragma once
// The program's own help window: an HTML viewer in which links between local documents are
// followed, so help opens without a browser. Links to web pages go to the desktop's browser.

class MainWindow;

// Shows the document (a Windows-1251 file-system path) in the help window, which is made on
// first use and then reused; false, showing nothing, when the file is missing.
bool show_help_document(MainWindow* owner, const char* path);
