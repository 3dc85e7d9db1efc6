#pragma once
// The open and save-as dialogs and what follows each: reading or writing the chosen file,
// keeping the chosen filter and listing the file among the recent documents.

#include <cstdint>

#include "platform/dialogs.h"

// The 1-based filter last chosen; the open and save dialogs share it for the run.
extern std::int32_t filter_index;

// True after a cancel and after success, false after a failure box.
bool run_file_dialog(MainWindow* owner, FileDialogMode mode);
