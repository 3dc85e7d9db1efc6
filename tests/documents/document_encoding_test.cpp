// How the document commands choose between UTF-8 and Windows-1251: by what a file holds when
// it is opened, by the question before a Windows-1251 save would lose characters, and by the
// encoding chosen in Save as.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "documents/document_commands.h"
#include "tests/documents/document_fixture.h"

namespace {

using DocumentEncoding = DocumentTest;

const std::string lossy_question =
    "Windows-1251 не може да запише 3 знака от текста: те ще станат \"?\".\n"
    "Да запиша ли свитъка в UTF-8?";

TEST_F(DocumentEncoding, OpeningTakesUtf8AsUtf8AndTheMarkIsRemembered) {
    struct Case {
        const char* name;
        std::string bytes;
        TextCode code_before;
        bool unicode;
        TextCode code;
        bool mark;
    } cases[] = {
        {"mark.txt", "\xEF\xBB\xBFЖ", kTextCodeCp1251, true, kTextCodeUtf8, true},
        {"utf-8.txt", "Ж", kTextCodeCp1251, true, kTextCodeUtf8, false},
        {"windows-1251.txt", "\xC6", kTextCodeUtf8, false, kTextCodeCp1251, false},
        // The memory file's 65001 keeps a document UTF-8 while it holds ASCII only.
        {"ascii, last opened as utf-8.txt", "plain", kTextCodeUtf8, true, kTextCodeUtf8, false},
        {"ascii.txt", "plain", kTextCodeCp1251, false, kTextCodeCp1251, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.text_code = c.code_before;
        ASSERT_TRUE(open_document(session, folder.write(c.name, c.bytes).c_str()));
        EXPECT_EQ(edit.unicode, c.unicode);
        EXPECT_EQ(document.text_code, c.code);
        EXPECT_EQ(document.byte_order_mark, c.mark);
    }
}

TEST_F(DocumentEncoding, AWindows1251SaveThatWouldLoseCharactersAsksFirst) {
    struct Case {
        const char* name;
        std::optional<QuestionAnswer> answer;  // none: nothing to ask
        std::int32_t unstorable;
        bool written;
        bool utf8;
        TextCode code_after;
    } cases[] = {
        {"yes: UTF-8", QuestionAnswer::yes, 3, true, true, kTextCodeUtf8},
        {"no: Windows-1251 with '?'", QuestionAnswer::no, 3, true, false, kTextCodeCp1251},
        {"cancel: nothing saved", QuestionAnswer::cancel, 3, false, false, kTextCodeCp1251},
        {"nothing lost, nothing asked", std::nullopt, 0, true, false, kTextCodeCp1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_script = {};
        const std::string path = folder.write("doc.txt", "old");
        document.text_code = kTextCodeCp1251;
        ASSERT_TRUE(open_document(session, path.c_str()));
        edit.text = "new";
        edit.unstorable = c.unstorable;
        if (c.answer) {
            dialog_script.question_answers.push_back(*c.answer);
        }
        save_document(session);
        ASSERT_EQ(dialog_script.questions.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(dialog_script.questions[0].text, lossy_question);
            EXPECT_EQ(dialog_script.questions[0].caption, "Запис");
        }
        EXPECT_EQ(read_file(path), c.written ? "new" : "old");
        EXPECT_EQ(edit.streamed_utf8, c.utf8);
        EXPECT_EQ(document.text_code, c.code_after);
        EXPECT_TRUE(dialog_script.boxes.empty()) << "a cancel is no failure";
    }
}

TEST_F(DocumentEncoding, SaveAsOffersTheEncodingAndStartsInTheDocumentsFolder) {
    const std::string path = folder.write("doc.txt", "\xEF\xBB\xBFЖ");
    ASSERT_TRUE(open_document(session, path.c_str()));
    edit.unstorable = 3;

    // Windows-1251 chosen for a UTF-8 document that holds characters it lacks: asked first.
    dialog_script.answers.push_back(FileDialogChoice{folder.path("plain.txt"), 1, false});
    dialog_script.question_answers.push_back(QuestionAnswer::no);
    save_as_document(session);
    ASSERT_EQ(dialog_script.calls.size(), 1u);
    EXPECT_EQ(dialog_script.calls[0].place.folder, folder.root());
    EXPECT_TRUE(dialog_script.calls[0].place.offer_encoding);
    EXPECT_TRUE(dialog_script.calls[0].place.utf8) << "a UTF-8 document proposes UTF-8";
    EXPECT_EQ(dialog_script.questions.size(), 1u);
    EXPECT_FALSE(edit.streamed_utf8);
    EXPECT_EQ(document.text_code, kTextCodeCp1251);
    EXPECT_FALSE(document.byte_order_mark);

    // UTF-8 chosen: nothing to ask; the recent entry reopens it as UTF-8.
    dialog_script.answers.push_back(FileDialogChoice{folder.path("again.txt"), 1, true});
    save_as_document(session);
    EXPECT_EQ(dialog_script.questions.size(), 1u);
    EXPECT_TRUE(edit.streamed_utf8);
    EXPECT_EQ(document.text_code, kTextCodeUtf8);
    EXPECT_EQ(session.recent.recent_slots[1].text_code, kTextCodeUtf8);

    // The open dialog of a run with no document starts in the working directory.
    DocumentSession fresh;
    fresh.main_window = &window;
    fresh.edit_control = &edit;
    open_document_command(fresh, kTextCodeCp1251);
    EXPECT_EQ(dialog_script.calls.back().place.folder, "");
    EXPECT_FALSE(dialog_script.calls.back().place.offer_encoding);
}

}  // namespace
