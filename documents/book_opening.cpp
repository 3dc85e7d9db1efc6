/*
 * Puts a book into the editor as an unsaved document, or tells the user why it was refused. The
 * book is read and measured before the editor is touched, then the text is replaced, and only
 * after that is the document's state reset and its title set. Book text and reader errors are
 * UTF-8, while the window's strings are Windows-1251, so they are converted on the way.
 */
#include "documents/book_opening.h"

#include <array>

#include "documents/book_reading.h"
#include "documents/document_file.h"
#include "platform/cp1251.h"
#include "platform/dialogs.h"
#include "platform/edit_control.h"
#include "platform/utf8.h"

namespace {

// The patterns only narrow what the dialog lists. The format is judged by content, so a book under
// another extension still opens through the second filter.
const std::array<FileFilter, 2> book_filters = {{
    {"Книги (*.epub *.fb2 *.fb2.zip *.odt *.docx *.html *.htm *.pdf)"_cp1251,
     "*.epub *.fb2 *.fb2.zip *.odt *.docx *.html *.htm *.pdf"},
    {"Всичко (*.*)"_cp1251, "*.*"},
}};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Том" is 6 bytes but 3
// characters.
std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// The book's own title, else its file's name.
std::string book_name(const BookText& book, const char* path) {
    if (!book.title.empty()) {
        return utf8_to_cp1251(book.title, '?');
    }
    const std::string_view whole = path;
    const std::size_t slash = whole.rfind('/');
    // The path is already in Windows-1251 and needs no conversion: "/books/a.epub" gives "a.epub",
    // and a path without a slash is used whole.
    return std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
}

// The reason must be in Windows-1251, as it is joined to text in that encoding.
void refuse(DocumentSession& session, const std::string& reason) {
    const std::string text = "Книгата не може да бъде отворена: "_cp1251 + reason;
    show_message_box(session.main_window, text.c_str(), "Грешка!"_cp1251);
}

}  // namespace

bool is_book_file(const char* path) {
    return book_format(system_path(path)) != BookFormat::none;
}

bool open_book_file(DocumentSession& session, const char* path) {
    // Read first: a book that cannot be opened must not cost the user the text on screen.
    const BookRead read = read_book(system_path(path));
    if (!read.read) {
        refuse(session, utf8_to_cp1251(read.error, '?'));
        return false;
    }
    const std::string text = book_plain_text(read.book);
    if (characters(text) > kMaxDocumentBytes) {
        refuse(session, "текстът е над 10 500 000 знака."_cp1251);
        return false;
    }
    EditControl* edit = session.edit_control;
    // The order matters: the text is replaced only once may_replace_text agrees and there is a
    // control to fill. If any of the three fails, the document state below is left as it was.
    if (!may_replace_text(session) || edit == nullptr || !edit->set_unicode_text(text)) {
        return false;
    }
    DocumentState& document = session.document;
    // The reset comes before the settings below, so that it cannot undo them.
    reset_document_state(document);
    document.text_code = kTextCodeUtf8;  // a save keeps every character the book holds
    // No file holds this text yet, so it counts as unsaved from the start.
    edit->set_modified(true);
    set_document_title(session, book_name(read.book, path).c_str());
    return true;
}

void open_book_command(DocumentSession& session) {
    std::optional<FileDialogChoice> choice = run_platform_file_dialog(
        session.main_window, FileDialogMode::open, book_filters, 1, FileDialogPlace{});
    if (choice) {
        open_book_file(session, choice->path.c_str());
    }
}
