#pragma once
// A save in place that was killed before it finished leaves the document half new and half
// old, with its old contents whole in a backup beside it (replacement_file.h). Before such a
// document is read the user is told and chooses: "Да" copies the backup back, "Не" keeps the
// file as it is and removes the backup, "Отказ" keeps both for later.

class MainWindow;

// path is a Windows-1251 path; nothing happens when no interrupted save of it is left. owner
// may be nullptr.
void offer_interrupted_backup(MainWindow* owner, const char* path);
