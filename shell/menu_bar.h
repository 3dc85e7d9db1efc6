#pragma once
// The main window's menu bar and accelerators, built from the resource tables.

class MainWindow;

void build_menu_bar(MainWindow& window);
void build_accelerators(MainWindow& window);
// The last document of the memory file, above "И&зход", unless it is the placeholder; hidden
// while its path is empty.
void insert_last_document_entry(MainWindow& window, const char* path);
