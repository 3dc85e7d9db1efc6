#include "documents/file_dialog.h"

#include "documents/document_opening.h"
#include "documents/document_saving.h"
#include "documents/file_filters.h"
#include "documents/recent_documents.h"
#include "platform/cp1251_literal.h"

std::int32_t filter_index = 1;

namespace {

void keep_chosen_filter(std::int32_t chosen) {
    if (chosen >= 1 && chosen <= kFileFilterCount) {
        filter_index = chosen;
    }
}

}  // namespace

bool run_file_dialog(MainWindow* owner, FileDialogMode mode) {
    std::optional<FileDialogChoice> choice =
        run_platform_file_dialog(owner, mode, file_filters(), filter_index);
    if (!choice) {
        return true;
    }
    const char* path = choice->path.c_str();
    if (mode == FileDialogMode::open) {
        if (!open_document(path)) {
            show_message_box(owner, "Свитъкът не може да бъде отворен."_cp1251, "Грешка!"_cp1251);
            return false;
        }
    } else if (!write_document_file(path)) {
        keep_chosen_filter(choice->filter_index);
        show_save_failure(owner);
        return false;
    }
    add_recent_document(path);
    keep_chosen_filter(choice->filter_index);
    return true;
}
