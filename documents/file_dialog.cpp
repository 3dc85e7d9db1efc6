/*
 * Runs the platform's file dialog over the shared filters. The remembered index is only read here;
 * the caller passes the choice to remember_filter to change it.
 */
#include "documents/file_dialog.h"

#include "documents/file_filters.h"

std::optional<FileDialogChoice> run_file_dialog(MainWindow* owner, FileDialogMode mode,
                                                const FileDialogMemory& memory,
                                                const FileDialogPlace& place) {
    return run_platform_file_dialog(owner, mode, file_filters(), memory.filter_index, place);
}

void remember_filter(FileDialogMemory& memory, const FileDialogChoice& choice) {
    // Indexes 1 to 9 are kept; 0 or 10 leaves the old one.
    if (choice.filter_index >= 1 && choice.filter_index <= kFileFilterCount) {
        memory.filter_index = choice.filter_index;
    }
}
