#pragma once
// The open and save-as dialogs over the document file filters, and the filter the user chose
// last, which both dialogs share for the run.

#include <cstdint>
#include <optional>

#include "platform/dialogs.h"

struct FileDialogMemory {
    std::int32_t filter_index = 1;  // 1-based
};

// The user's choice, with the remembered filter preselected; nothing after a cancel.
std::optional<FileDialogChoice> run_file_dialog(MainWindow* owner, FileDialogMode mode,
                                                const FileDialogMemory& memory,
                                                const FileDialogPlace& place = {});

// Keeps the choice's filter for the next dialog; an index outside the filters is ignored.
void remember_filter(FileDialogMemory& memory, const FileDialogChoice& choice);
