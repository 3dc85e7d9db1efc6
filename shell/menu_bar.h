#pragma once
// The main window's menu bar and accelerators, built from the resource tables.

#include "resources/commands.h"

class MainWindow;

void build_menu_bar(MainWindow& window);
void build_accelerators(MainWindow& window, KeyScheme scheme = KeyScheme::kivo);
// The keys of the scheme in force: the accelerators and the keys the items show, and the
// check mark of "&Обичайни клавиши".
void use_key_scheme(MainWindow& window, KeyScheme scheme);
// The last document of the memory file, above "И&зход", unless it is the placeholder; hidden
// while its path is empty.
void insert_last_document_entry(MainWindow& window, const char* path);
