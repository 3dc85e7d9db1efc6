#pragma once
// A document session over stand-ins of the editor's window and control, every state at its
// start.

#include <gtest/gtest.h>

#include <string>

#include "documents/document_commands.h"
#include "tests/documents/fake_editor.h"
#include "tests/support/temp_folder.h"

class DocumentTest : public testing::Test {
protected:
    void SetUp() override;

    // The title set_document_title gives for path.
    static std::string title_for(const std::string& path);
    // The dialog's next answer: this path with this filter.
    static void answer_dialog(const std::string& path, std::int32_t filter = 1);

    TempFolder folder;
    FakeMainWindow window;
    FakeEditControl edit;
    DocumentSession session;
    DocumentState& document = session.document;
};
