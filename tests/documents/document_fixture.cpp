#include "tests/documents/document_fixture.h"

void DocumentTest::SetUp() {
    session = DocumentSession{};
    session.document.text_code = kTextCodeCp1251;
    session.main_window = &window;
    session.edit_control = &edit;
    dialog_script = {};
}

std::string DocumentTest::title_for(const std::string& path) {
    return std::string(base_caption) + " [" + path + "]";
}

void DocumentTest::answer_dialog(const std::string& path, std::int32_t filter) {
    dialog_script.answers.push_back(FileDialogChoice{path, filter});
}
