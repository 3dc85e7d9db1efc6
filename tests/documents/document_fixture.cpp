#include "tests/documents/document_fixture.h"

#include "documents/file_dialog.h"
#include "documents/recent_list.h"
#include "platform/gui_globals.h"

void DocumentTest::SetUp() {
    reset_document_state(document_state);
    document_state.text_code = kTextCodeCp1251;
    recent_list = {};
    filter_index = 1;
    last_document_path[0] = '\0';
    dialog_script = {};
    main_window = &window;
    edit_control = &edit;
    status_bar = &status;
}

void DocumentTest::TearDown() {
    main_window = nullptr;
    edit_control = nullptr;
    status_bar = nullptr;
}

std::string DocumentTest::title_for(const std::string& path) {
    return std::string(base_caption) + " [" + path + "]";
}

void DocumentTest::answer_dialog(const std::string& path, std::int32_t filter) {
    dialog_script.answers.push_back(FileDialogChoice{path, filter});
}
