// "Отвори книга...": a book opened as a new text that no file holds, over stand-ins of the
// editor's window, control and dialogs.

#include <gtest/gtest.h>

#include "documents/book_opening.h"
#include "platform/cp1251.h"
#include "platform/cp1251_literal.h"
#include "tests/documents/book_fixtures.h"
#include "tests/documents/document_fixture.h"

// Drives the opening of books through the fixture's session, scripted dialogs and plain fields
// that stand for the window and the edit control, so each result is read straight from those
// fields. One test goes through the command and its file dialog and then saves; the others hand a
// path to the opening function directly. Success replaces text and title and detaches the document
// from its former file, while a failure leaves both and shows one box.
class BookOpening : public DocumentTest {};

TEST_F(BookOpening, ABookBecomesANewUnsavedTextTitledByItsName) {
    const std::string path = folder.path("kniga.epub");
    write_epub_fixture(path);
    // A file is made current first, so the checks on opened and current_path further down prove
    // that opening the book resets them.
    set_current_path(document, "/old.txt");
    document.opened = true;
    answer_dialog(path);
    open_book_command(session);

    ASSERT_EQ(dialog_script.calls.size(), 1u);
    EXPECT_EQ(dialog_script.calls[0].mode, FileDialogMode::open);
    EXPECT_EQ(dialog_script.calls[0].filter_count, 2u) << "the books, and everything";
    EXPECT_TRUE(dialog_script.boxes.empty());
    EXPECT_EQ(edit.text, fixture_book_text);
    EXPECT_TRUE(edit.unicode);
    EXPECT_TRUE(edit.is_modified) << "unsaved";
    EXPECT_EQ(window.title_text, title_for(utf8_to_cp1251(fixture_title)));
    EXPECT_FALSE(document.opened) << "Save asks where to keep it";
    EXPECT_TRUE(is_placeholder_path(document.current_path)) << "the book's file is never written";
    EXPECT_EQ(document.text_code, kTextCodeUtf8);

    // Save goes to the dialog, never to the book.
    save_document(session);
    // The list still holds the first dialog, so the one from Save is at index 1.
    ASSERT_EQ(dialog_script.calls.size(), 2u);
    EXPECT_EQ(dialog_script.calls[1].mode, FileDialogMode::save_as);
}

TEST_F(BookOpening, ABookWithoutATitleIsNamedByItsFile) {
    const std::string path = folder.path("statia.html");
    write_file(path, "<html><body><p>Текст.</p></body></html>");
    ASSERT_TRUE(is_book_file(path.c_str()));
    ASSERT_TRUE(open_book_file(session, path.c_str()));
    EXPECT_EQ(window.title_text, title_for("statia.html"));
    EXPECT_EQ(edit.text, "Текст.\n");
}

TEST_F(BookOpening, ABookThatCannotBeReadLeavesTheTextAndSaysWhy) {
    const std::string path = folder.path("broken.epub");
    // A sound zip with the EPUB type but no other entry: reading fails at the container, which the
    // box then names.
    write_zip(path, {{"mimetype", "application/epub+zip"}});
    edit.text = "old text";
    window.title_text = "old title";
    EXPECT_FALSE(open_book_file(session, path.c_str()));
    EXPECT_EQ(edit.text, "old text");
    EXPECT_EQ(window.title_text, "old title");
    ASSERT_EQ(dialog_script.boxes.size(), 1u);
    EXPECT_EQ(dialog_script.boxes[0].text,
              "Книгата не може да бъде отворена: its archive lacks \"META-INF/container.xml\"");
    EXPECT_FALSE(is_book_file(folder.write("plain.txt", "Обикновен текст").c_str()));
}
