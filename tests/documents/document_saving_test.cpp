#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "documents/document_commands.h"
#include "documents/document_file.h"
#include "documents/recent_list.h"
#include "platform/cp1251_literal.h"
#include "tests/documents/document_fixture.h"

namespace {

// Every byte value but zero, which would end the editor's text, and CR LF line ends.
std::string all_bytes_text() {
    std::string text;
    for (int b = 1; b < 256; ++b) {
        text += static_cast<char>(b);
        // Fifteen line ends go in, after 16, 32 and so on to 240, which makes 255 + 30 = 285
        // bytes. 0x1A is among them and must not end a Windows-1251 text.
        if (b % 16 == 0) {
            text += "\r\n";
        }
    }
    return text;
}

// Lets writes of the process grow a file only up to limit bytes, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        // A write past the limit raises SIGXFSZ, which by default kills the process; with the
        // signal ignored the write fails with EFBIG instead, which the code under test can report.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        // The soft limit alone is lowered, since a process without privileges may raise it again
        // up to the hard one.
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // A limit left in place would make later large writes of the test program fail. The signal
    // stays ignored after this.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

}  // namespace

using DocumentSaving = DocumentTest;

TEST_F(DocumentSaving, SavesTheTextAsTheEditorHoldsIt) {
    struct Case {
        const char* name;
        std::string file_bytes;
        TextCode code;
        // A MIK document is saved as the Windows-1251 text the editor holds: 80 9F A0 BF become C0
        // DF E0 FF, and C0 stays C0.
        std::string saved;
    } cases[] = {
        {"plain.txt", all_bytes_text(), kTextCodeCp1251, all_bytes_text()},
        // A MIK document goes back with the CR LF line ends it came with.
        {"dos.mik", "\x80\x9F\xA0\xBF\r\n\xC0", kTextCodeMik, "\xC0\xDF\xE0\xFF\r\n\xC0"},
        {"long.txt", std::string(3 * edit_stream_chunk_size + 123, '\xE0'), kTextCodeCp1251,
         std::string(3 * edit_stream_chunk_size + 123, '\xE0')},
    };
    for (Case& c : cases) {
        std::string path = folder.write(c.name, c.file_bytes);
        document.text_code = c.code;
        ASSERT_TRUE(open_document(session, path.c_str())) << c.name;
        edit.chunks_streamed = 0;
        save_document(session);
        EXPECT_TRUE(read_file(path) == c.saved) << c.name;
        EXPECT_EQ(window.title_text, title_for(path));
        // The division rounds down and the 1 stands for the last, partly filled chunk: 3 *
        // edit_stream_chunk_size + 123 bytes give 3 + 1 = 4.
        EXPECT_EQ(edit.chunks_streamed,
                  static_cast<int>(c.saved.size() / edit_stream_chunk_size) + 1);
    }
    EXPECT_TRUE(dialog_script.calls.empty());
    EXPECT_TRUE(dialog_script.boxes.empty());
    EXPECT_EQ(session.recent.recent_next, 0);
}

TEST_F(DocumentSaving, NewThenSaveAsKeepsAskingForAName) {
    edit.text = "typed";
    new_document(session);
    edit.text = "typed";
    std::string path = folder.path("named.txt");
    answer_dialog(path, 3);
    save_as_document(session);
    EXPECT_EQ(read_file(path), "typed");
    EXPECT_STREQ(document.current_path, path.c_str());
    EXPECT_STREQ(session.recent.recent_slots[0].path, path.c_str());
    EXPECT_EQ(session.file_dialog.filter_index, 3);
    // Save as sets the path and the recent entry but not opened, and both commands below go by
    // that flag: save asks for a name again and reload warns.
    EXPECT_FALSE(document.opened);

    save_document(session);
    ASSERT_EQ(dialog_script.calls.size(), 2u);
    EXPECT_EQ(dialog_script.calls[1].mode, FileDialogMode::save_as);
    EXPECT_EQ(dialog_script.calls[1].filter_index, 3);
    reload_document(session);
    ASSERT_EQ(dialog_script.boxes.size(), 1u);
    EXPECT_EQ(dialog_script.boxes[0].text, "Не е отварян свитък!");
}

TEST_F(DocumentSaving, AFailedSaveLeavesTheOldFileAndEveryStateAsTheyWere) {
    const std::string old_text = "\xD1\xF2\xE0\xF0 \xF2\xE5\xEA\xF1\xF2.\r\n";
    // Five chunks against a limit of two, so the write fails partway and not at the first byte.
    const std::string new_text(5 * edit_stream_chunk_size, 'n');
    std::filesystem::create_directory(folder.path("dir.txt"));
    enum How { save, save_as };
    enum Fault { halfway, no_folder, folder_in_place, path_too_long };
    struct Case {
        How how;
        Fault fault;
        const char* reason;
    } cases[] = {
        {save, halfway, "файлът става по-голям, отколкото е позволено"},
        {save_as, halfway, "файлът става по-голям, отколкото е позволено"},
        {save_as, no_folder, "папката я няма"},
        {save_as, folder_in_place, "на това място има папка"},
        {save_as, path_too_long, "името е твърде дълго"},
    };
    for (Case& c : cases) {
        // Resets the session and the script for the row. The folder, window and edit control carry
        // over, so the file, the title and the text are set again below.
        SetUp();
        std::string path = folder.write("doc.txt", old_text);
        ASSERT_TRUE(open_document(session, path.c_str()));
        std::string title = window.title_text;
        edit.text = new_text;
        std::string target = c.fault == halfway           ? path
                             : c.fault == no_folder       ? folder.path("none/doc.txt")
                             : c.fault == folder_in_place ? folder.path("dir.txt")
                                                          : "/" + std::string(300, 'p');
        answer_dialog(target, 5);
        {
            FileSizeLimit limit(c.fault == halfway ? 2 * edit_stream_chunk_size : RLIM_INFINITY);
            c.how == save ? save_document(session) : save_as_document(session);
        }
        EXPECT_TRUE(read_file(path) == old_text) << c.fault;
        // These are doc.txt and dir.txt: no partly written file or backup may stay behind.
        EXPECT_EQ(count_entries(folder.root()), 2) << c.fault;
        EXPECT_STREQ(document.current_path, path.c_str());
        EXPECT_EQ(window.title_text, title);
        EXPECT_EQ(session.recent.recent_next, 0);
        // A save as that fails has already stored the dialog's filter; an open that fails, tested
        // below, leaves it at 1.
        EXPECT_EQ(session.file_dialog.filter_index, c.how == save_as ? 5 : 1);
        ASSERT_EQ(dialog_script.boxes.size(), 1u) << c.fault;
        EXPECT_EQ(dialog_script.boxes[0],
                  (MessageBoxShown{&window, "Не мога да го запиша: " + std::string(c.reason) + "!",
                                   "Неуспех!"}));
    }
}

TEST_F(DocumentSaving, TheOpenDialogFollowsUpItsChoice) {
    std::string good = folder.write("good.txt", "good");
    std::filesystem::resize_file(folder.write("big.txt", ""), 10'500'001);
    struct Case {
        std::string path;
        std::int32_t filter;
        bool opens;
    } cases[] = {
        {good, 2, true},
        {folder.path("missing.txt"), 4, false},
        {folder.path("big.txt"), 4, false},
        {"/" + std::string(260, 'p'), 4, false},
    };
    for (Case& c : cases) {
        SetUp();
        edit.text = "kept";
        answer_dialog(c.path, c.filter);
        EXPECT_EQ(run_document_dialog(session, FileDialogMode::open), c.opens);
        EXPECT_EQ(session.file_dialog.filter_index, c.opens ? c.filter : 1);
        EXPECT_EQ(session.recent.recent_next, c.opens ? 1 : 0);
        EXPECT_EQ(dialog_script.boxes.size(), c.opens ? 0u : 1u);
        if (!c.opens) {
            EXPECT_EQ(dialog_script.boxes[0],
                      (MessageBoxShown{&window, "Свитъкът не може да бъде отворен.", "Грешка!"}));
            EXPECT_EQ(edit.text, "kept");
        }
    }
    // A cancel keeps the filter.
    session.file_dialog.filter_index = 6;
    // No answer is scripted, which counts as a cancel. It returns true, whereas the chosen files
    // that could not be opened gave false above.
    EXPECT_TRUE(run_document_dialog(session, FileDialogMode::save_as));
    EXPECT_EQ(session.file_dialog.filter_index, 6);
}

TEST_F(DocumentSaving, AZeroByteIsToldAtOpeningAndSaveAsksBeforeReplacingTheRest) {
    // The length is given because a zero byte stands inside: 5 for "shown", 1 for the zero, 33 for
    // the rest and 1 for the literal's closing zero.
    const std::string bytes("shown\0the rest the editor does not show", 40);
    const std::string path = folder.write("zero.txt", bytes);
    ASSERT_TRUE(open_document(session, path.c_str()));
    EXPECT_EQ(edit.text, "shown");
    ASSERT_EQ(dialog_script.boxes.size(), 1u);
    EXPECT_EQ(dialog_script.boxes[0].text,
              "Файлът съдържа нулев байт: текстът след него не е показан.");

    // "Отказ" and "Не" keep the file whole; "Да" saves what is shown.
    for (QuestionAnswer answer : {QuestionAnswer::cancel, QuestionAnswer::no}) {
        dialog_script.question_answers = {answer};
        save_document(session);
        EXPECT_EQ(read_file(path), bytes);
    }
    dialog_script.question_answers = {QuestionAnswer::yes};
    save_document(session);
    EXPECT_EQ(read_file(path), "shown");
    EXPECT_EQ(dialog_script.questions.size(), 3u);
    // The save before wrote "shown" alone, so the file and the editor now agree and there is no
    // hidden part left to ask about.
    save_document(session);
    EXPECT_EQ(dialog_script.questions.size(), 3u) << "nothing is hidden any more";

    // Save as to another name replaces nothing hidden, so it does not ask.
    folder.write("zero.txt", bytes);
    ASSERT_TRUE(open_document(session, path.c_str()));
    const std::string other = folder.path("other.txt");
    answer_dialog(other);
    save_as_document(session);
    EXPECT_EQ(read_file(other), "shown");
    EXPECT_EQ(dialog_script.questions.size(), 3u);
}

TEST_F(DocumentSaving, AReloadThatCannotReadTheFileSaysWhy) {
    const std::string path = folder.write("doc.txt", "text");
    ASSERT_TRUE(open_document(session, path.c_str()));
    // Growing the file past the limit makes the read refused, and removing it makes the file
    // missing; the two boxes are checked in that order.
    std::filesystem::resize_file(path, kMaxDocumentBytes + 1);
    reload_document(session);
    std::filesystem::remove(path);
    reload_document(session);
    ASSERT_EQ(dialog_script.boxes.size(), 2u);
    EXPECT_EQ(dialog_script.boxes[0].text,
              "Файлът е твърде голям (над 10 500 000 знака) или е празен MIK файл.");
    EXPECT_EQ(dialog_script.boxes[1].text, "Файлът вече го няма.");
    EXPECT_EQ(dialog_script.boxes[1].caption, "Как да презаредя?!");
    EXPECT_EQ(edit.text, "text") << "the text on screen stays";
}

TEST_F(DocumentSaving, AReloadKeepsAUtf8DocumentUtf8) {
    // Plain ASCII for now: only the document's code says it is UTF-8.
    const std::string path = folder.write("notes.txt", "plain");
    // The reload has to ask for the document's own code: asked for as Windows-1251, an ASCII file
    // would come back as Windows-1251.
    ASSERT_TRUE(open_document_as(session, path.c_str(), kTextCodeUtf8));
    reload_document(session);
    EXPECT_EQ(document.text_code, kTextCodeUtf8);
}

TEST_F(DocumentSaving, TheBackupOfAKilledSaveIsOfferedAtOpenAndKeptUntilTheUserChooses) {
    const std::string doc = folder.write("doc.txt", "new text to byte 4, then the old tail");
    // A second hard link tells a restore into the same file from one that puts a new file in its
    // place: after the latter, link.txt would still show the newer text.
    ASSERT_EQ(::link(doc.c_str(), folder.path("link.txt").c_str()), 0);
    // Left by an editor that no longer runs (no process has a number that high).
    const std::string backup = folder.path(".doc.txt.kivo-backup-999999999-0123456789");
    auto leave_backup = [&] { write_file(backup, "the old text"); };
    const std::string asked =
        "Записът на \"" + doc +
        "\" е прекъснат и файлът може да е повреден. Съдържанието му отпреди записа е "
        "запазено.\nДа го възстановя ли? (\"Не\" изтрива запазеното, \"Отказ\" го пази за "
        "по-късно.)";

    // "Отказ": the file opens as it is; the backup stays, also through a save of the file.
    leave_backup();
    dialog_script.question_answers = {QuestionAnswer::cancel};
    ASSERT_TRUE(open_document(session, doc.c_str()));
    ASSERT_EQ(dialog_script.questions.size(), 1u);
    EXPECT_EQ(dialog_script.questions[0].text, asked);
    EXPECT_EQ(edit.text, "new text to byte 4, then the old tail");
    save_document(session);
    EXPECT_TRUE(std::filesystem::exists(backup)) << "an unrelated save keeps it";

    // "Не": the file stays as it is and the backup goes.
    dialog_script.question_answers = {QuestionAnswer::no};
    // A reload makes the same offer as an opening, and the backup kept by "Отказ" is still there
    // to be offered.
    reload_document(session);
    EXPECT_EQ(dialog_script.questions.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(backup));

    // "Да": the old contents come back into the file, every link seeing them.
    leave_backup();
    dialog_script.question_answers = {QuestionAnswer::yes};
    ASSERT_TRUE(open_document(session, doc.c_str()));
    EXPECT_EQ(edit.text, "the old text");
    EXPECT_EQ(read_file(folder.path("link.txt")), "the old text");
    EXPECT_FALSE(std::filesystem::exists(backup));
    ASSERT_TRUE(open_document(session, doc.c_str()));
    EXPECT_EQ(dialog_script.questions.size(), 3u) << "nothing left to offer";

    // Another user's file of the name, or one behind a link, is never offered.
    ASSERT_EQ(::symlink(folder.path("link.txt").c_str(), backup.c_str()), 0);
    // The name is the one offered before and the link leads to a readable file, so being a link is
    // what rules it out.
    ASSERT_TRUE(open_document(session, doc.c_str()));
    EXPECT_EQ(dialog_script.questions.size(), 3u);
}

namespace {

// How another program saves: a new file renamed over the old one.
void save_from_outside(const std::string& path, const std::string& text) {
    // The rename puts a different file under the name in one step, so a watch or a check tied to
    // the old file alone would miss the change.
    write_file(path + ".new", text);
    std::filesystem::rename(path + ".new", path);
}

}  // namespace

TEST_F(DocumentSaving, SaveAsksBeforeWritingOverAChangeFromOutside) {
    const std::string doc = folder.write("a.txt", "as opened");
    const std::string asked =
        "Файлът е променен извън КИВО, след като е отворен или записан.\nДа запиша ли текста от "
        "КИВО върху промените? (\"Не\" презарежда файла, \"Отказ\" не прави нищо.)";
    ASSERT_TRUE(open_document(session, doc.c_str()));
    EXPECT_EQ(window.watched_file, doc);
    edit.text = "typed in KIVO";
    edit.is_modified = true;
    save_document(session);
    // The first save changes the file itself, so it must renew what the session remembers of it;
    // without that this second save would ask.
    save_document(session);
    EXPECT_TRUE(dialog_script.questions.empty()) << "its own saves are no outside change";

    struct Case {
        QuestionAnswer answer;
        std::string file_after;
        std::string text_after;
    } cases[] = {
        {QuestionAnswer::cancel, "the outside edit", "typed in KIVO"},
        {QuestionAnswer::no, "the outside edit", "the outside edit"},
        {QuestionAnswer::yes, "typed in KIVO", "typed in KIVO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Set again in each pass, since the "Не" answer replaces the editor's text with the
        // file's.
        edit.text = "typed in KIVO";
        edit.is_modified = true;
        dialog_script.questions.clear();
        save_from_outside(doc, "the outside edit");
        dialog_script.question_answers = {c.answer};
        save_document(session);
        ASSERT_EQ(dialog_script.questions.size(), 1u);
        EXPECT_EQ(dialog_script.questions[0].text, asked);
        EXPECT_EQ(read_file(doc), c.file_after);
        EXPECT_EQ(edit.text, c.text_after);
    }

    // Two editors on one file: the second to save is asked, not silently overwriting.
    DocumentSession other;
    FakeEditControl other_edit;
    other.edit_control = &other_edit;
    // Both sessions now start from the same state of the file, so the save by the other one counts
    // as an outside change for the first.
    ASSERT_TRUE(open_document(other, doc.c_str()));
    other_edit.text = "the other editor's";
    save_document(other);
    dialog_script.questions.clear();
    dialog_script.question_answers = {QuestionAnswer::cancel};
    save_document(session);
    EXPECT_EQ(dialog_script.questions.size(), 1u);
    EXPECT_EQ(read_file(doc), "the other editor's");
}

TEST_F(DocumentSaving, AChangeFromOutsideIsOfferedForReloadingOnceWhileTheTextIsUnmodified) {
    const std::string doc = folder.write("a.txt", "as opened");
    ASSERT_TRUE(open_document(session, doc.c_str()));
    notice_outside_change(session);
    EXPECT_TRUE(dialog_script.questions.empty()) << "nothing changed";

    save_from_outside(doc, "first outside edit");
    dialog_script.question_answers = {QuestionAnswer::no};
    notice_outside_change(session);
    ASSERT_EQ(dialog_script.questions.size(), 1u);
    EXPECT_EQ(dialog_script.questions[0].text, "Файлът е променен извън КИВО. Да го презаредя ли?");
    EXPECT_EQ(edit.text, "as opened");
    // The declined change is remembered as seen, so a repeated notice keeps quiet; the next change
    // from outside, below, is asked about anew.
    notice_outside_change(session);
    EXPECT_EQ(dialog_script.questions.size(), 1u) << "asked once for each change";

    save_from_outside(doc, "second outside edit");
    dialog_script.question_answers = {QuestionAnswer::yes};
    notice_outside_change(session);
    EXPECT_EQ(dialog_script.questions.size(), 2u);
    EXPECT_EQ(edit.text, "second outside edit");

    // A text with changes of its own is asked about when it is saved instead.
    edit.is_modified = true;
    save_from_outside(doc, "third outside edit");
    // The question count stays at 2: a reload here would throw away the unsaved text, so the
    // matter is left to the next save.
    notice_outside_change(session);
    EXPECT_EQ(dialog_script.questions.size(), 2u);
}
