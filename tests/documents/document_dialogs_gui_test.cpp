// The document commands through the real editor: its window, menu, edit control and the Qt
// file dialogs and message boxes, driven as a user would drive them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_state.h"
#include "documents/line_ends.h"
#include "documents/mik_conversion.h"
#include "documents/recent_list.h"
#include "documents/text_mode_reading.h"
#include "engine/speech_engine.h"
#include "platform/application.h"
#include "platform/cp1251.h"
#include "platform/edit_control.h"
#include "platform/main_window.h"
#include "resources/command_ids.h"
#include "shell/editor_state.h"
#include "shell/editor_voice.h"
#include "shell/startup.h"
#include "tests/documents/modal_script.h"
#include "tests/support/temp_folder.h"

namespace {

// The editor the test runs; the helpers below and the menu actions reach it here.
EditorState* editor = nullptr;

// The window is held by the platform's own type, so dynamic_cast crosses over to the Qt side of
// the same object to reach its menu bar.
QMenu* first_popup() {
    auto* window = dynamic_cast<QMainWindow*>(editor->main_window);
    return window->menuBar()->actions().first()->menu();
}

// Finds an item by the number in its "kivo_command" property, so a changed label does not matter.
// An item without the property reads as 0, and separators are passed over even when the number
// fits. The result is null when no item has the number.
QAction* menu_action(std::uint16_t command) {
    for (QAction* item : first_popup()->actions()) {
        if (item->property("kivo_command").toUInt() == command && !item->isSeparator()) {
            return item;
        }
    }
    return nullptr;
}

// Works like a click on the item, so a disabled one would do nothing. The ASSERT leaves only this
// function: after a failed lookup the failure is recorded, but the calling test goes on.
void choose(std::uint16_t command) {
    QAction* action = menu_action(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
}

// The labels of the items below the separator that follows "Запази &като...", in UTF-8,
// each with a tab and its key where it shows one.
std::vector<std::string> entries_below_save_as() {
    std::vector<std::string> labels;
    bool below = false;
    for (QAction* item : first_popup()->actions()) {
        if (below && !item->isSeparator()) {
            QString shown = item->text();
            if (!item->shortcut().isEmpty()) {
                // PortableText spells the key the same way under any language setting, so the
                // tests can compare with "Ctrl+1".
                shown += u'\t' + item->shortcut().toString(QKeySequence::PortableText);
            }
            labels.push_back(shown.toStdString());
        }
        // Set after the item has been looked at, so the item with this number is itself left out
        // and the list begins with the one after it.
        below = below || item->property("kivo_command").toUInt() == 9072;
    }
    return labels;
}

std::string editor_text() {
    std::string text(static_cast<std::size_t>(editor->edit_control->text_length()) + 1, '\0');
    // The buffer has one byte more than the text; the count that copy_text returns cuts it to what
    // was really copied. The bytes are in Windows-1251, as the expected values in the tests show.
    text.resize(static_cast<std::size_t>(
        editor->edit_control->copy_text(text.data(), static_cast<std::int32_t>(text.size()))));
    return text;
}

// Gives UTF-8, ready to compare with shown_title(); the window's own title() is in Windows-1251,
// so checks on it convert this first.
std::string title_for(const std::string& path) {
    return cp1251_to_utf8(base_caption) + " [" + path + "]";
}

}  // namespace

// Starts a whole editor for each test, with its memory file in a temporary folder. A test that
// needs another start calls open_editor again, which replaces window, state and engine. The global
// pointer follows the current state, so helpers and lambdas without captures can reach it.
class DocumentDialogs : public testing::Test {
protected:
    void SetUp() override { open_editor(""); }
    void TearDown() override {
        // The window goes while the state it reports to still exists, and the global pointer is
        // cleared only after that.
        window.reset();
        editor = nullptr;
    }

    // The editor as it starts with this memory file; none when contents is empty.
    void open_editor(const std::string& memory_contents) {
        // The old window has to go first, because the next line destroys the state it reports to.
        window.reset();
        state = std::make_unique<EditorState>();
        editor = state.get();
        state->memory_file = folder.path("pamet.slv");
        // Replaced after the state: by now the old state, which pointed to the old engine, is
        // gone.
        engine = make_editor_engine(nullptr);
        state->engine = engine.get();
        if (!memory_contents.empty()) {
            // Written once the old window is gone and before the new one opens, so the new editor
            // starts from exactly these contents.
            folder.write("pamet.slv", memory_contents);
        }
        window = open_editor_window(*state);
        ASSERT_TRUE(window);
    }

    // Members are destroyed in reverse order, so the folder declared first outlasts the window and
    // the state that use its files.
    TempFolder folder;
    std::unique_ptr<SpeechEngine> engine;  // outlives the state that points to it
    std::unique_ptr<EditorState> state;
    std::unique_ptr<MainWindow> window;  // destroyed before the state it reports to
};

TEST_F(DocumentDialogs, OpenAndOpenMikReadTheChosenFile) {
    // Both files begin with the byte 0x80, which the two commands must treat differently: Open
    // keeps it, while Open MIK converts it.
    std::string plain = folder.write("plain.txt", "\x80\xC0\r\nline");
    std::string mik = folder.write("dos.mik", "\x80\xA0\r\nline");
    FileDialogSeen first, second;
    std::filesystem::path directory = std::filesystem::current_path();
    // The script gets its steps before the command starts, because the command does not return
    // until its dialogs are answered. That is why the command is passed to run() as a callable.
    ASSERT_TRUE(ModalScript().choose_file(plain, 0, &first).run([] { choose(command_id::open); }));
    // The dialog leaves the current directory, where the voice's files are found, alone.
    EXPECT_EQ(std::filesystem::current_path(), directory);
    EXPECT_EQ(editor_text(), "\x80\xC0\r\nline");
    EXPECT_EQ(editor->main_window->title(), utf8_to_cp1251(title_for(plain)));
    EXPECT_FALSE(first.save_mode);

    ASSERT_TRUE(
        ModalScript().choose_file(mik, 0, &second).run([] { choose(command_id::open_mik); }));
    // MIK has "А" at 0x80 and "а" at 0xA0, where Windows-1251 has them at 0xC0 and 0xE0. The
    // carriage return is gone too, although Open kept it in the file above.
    EXPECT_EQ(editor_text(), "\xC0\xE0\nline");
    EXPECT_EQ(editor->document.text_code, kTextCodeMik);
    EXPECT_TRUE(editor->document.opened);

    // A cancelled Open MIK still leaves the code at MIK.
    ASSERT_TRUE(ModalScript().cancel_file_dialog(0).run([] { choose(command_id::open); }));
    // The text on screen was read as MIK, so this value can only come from the cancelled Open: the
    // command sets the code whether or not a file is chosen. It also makes the next check tell
    // something, since the code has to change back.
    EXPECT_EQ(editor->document.text_code, kTextCodeCp1251);
    ASSERT_TRUE(ModalScript().cancel_file_dialog(0).run([] { choose(command_id::open_mik); }));
    EXPECT_EQ(editor->document.text_code, kTextCodeMik);
}

TEST_F(DocumentDialogs, TheChosenFilterIsKeptButNotAfterACancel) {
    std::string doc = folder.write("doc.txt", "doc");
    FileDialogSeen open, after_open, after_cancel, glagolitic;
    // Filters count from 1: number 3 is the third label, "*.htm", and a first dialog comes up with
    // number 1. The 0 that other tests pass names no filter.
    ASSERT_TRUE(ModalScript().choose_file(doc, 3, &open).run([] { choose(command_id::open); }));
    EXPECT_EQ(open.preselected_filter, 1);
    EXPECT_EQ(open.labels,
              (std::vector<std::string>{"Текст (*.txt)", "Слово (*.slv)", "Свръхслово (*.htm)",
                                        "Си (*.c*)", "Си++ (*.cpp)", "Паскал (*.pas)",
                                        "Асемблер (*.asm)", "Глаголица (*.glg)", "Всичко (*.*)"}));
    EXPECT_EQ(open.patterns_of_chosen, std::vector<std::string>{"*.htm"});

    ASSERT_TRUE(
        ModalScript().cancel_file_dialog(5, &after_open).run([] { choose(command_id::save_as); }));
    EXPECT_TRUE(after_open.save_mode);
    // The choice made in Open carries over to Save as, so the dialogs share one remembered filter.
    EXPECT_EQ(after_open.preselected_filter, 3);

    ASSERT_TRUE(ModalScript().cancel_file_dialog(8, &after_cancel).run([] {
        choose(command_id::open_mik);
    }));
    // Still 3 and not 5: the filter picked in the cancelled Save as was dropped.
    EXPECT_EQ(after_cancel.preselected_filter, 3);
    // Pair 8 names "*.glg" and lists "*.slv" files.
    EXPECT_EQ(after_cancel.patterns_of_chosen, std::vector<std::string>{"*.slv"});
}

TEST_F(DocumentDialogs, SaveAsWritesTheTextAndSaveAsksAgainForANewText) {
    choose(command_id::new_document);
    // The control takes Windows-1251 bytes here, and the same bytes, line end included, are
    // expected in the saved file.
    editor->edit_control->set_text("\xCD\xEE\xE2 \xF2\xE5\xEA\xF1\xF2\r\n");
    std::string named = folder.path("named.txt");
    FileDialogSeen seen;
    ASSERT_TRUE(
        ModalScript().choose_file(named, 2, &seen).run([] { choose(command_id::save_as); }));
    EXPECT_TRUE(seen.save_mode);
    EXPECT_EQ(read_file(named), "\xCD\xEE\xE2 \xF2\xE5\xEA\xF1\xF2\r\n");
    EXPECT_EQ(editor->main_window->title(), utf8_to_cp1251(title_for(named)));
    // The file just saved heads the list. The empty string is an item without a label, not a
    // separator, since the helper passes over separators.
    EXPECT_EQ(entries_below_save_as(), (std::vector<std::string>{named, "", "И&зход\tCtrl+1"}));

    // No extension is added to a name typed without one.
    std::string bare = folder.path("bare");
    ASSERT_TRUE(ModalScript().choose_file(bare, 1).run([] { choose(command_id::save_as); }));
    EXPECT_TRUE(std::filesystem::exists(bare));
    EXPECT_FALSE(std::filesystem::exists(bare + ".txt"));

    // Still a new text: Save asks for a name; replacing a file is confirmed first.
    editor->edit_control->set_text("second");
    ASSERT_TRUE(ModalScript().choose_file(named, 0).confirm_replacing().run(
        [] { choose(command_id::save); }));
    EXPECT_EQ(read_file(named), "second");
    MessageBoxSeen box;
    // Saving under a name does not make the text an opened document, so Reload has no file to go
    // back to and answers with this box.
    ASSERT_TRUE(ModalScript().press_ok(&box).run([] { choose(command_id::reload_document); }));
    EXPECT_EQ(box.text, "Не е отварян свитък!");
    EXPECT_EQ(box.caption, "Как да презаредя?!");
}

TEST_F(DocumentDialogs, AFileOpenedAndSavedUneditedComesBackByteForByte) {
    std::string bytes;
    // Covers each byte value but zero, followed by one of the three line ends in turn: 1 gets a
    // line feed, 2 a carriage return, 3 both. A save that made the line ends uniform would show up
    // at once.
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
        bytes += b % 3 == 0 ? "\r\n" : b % 3 == 1 ? "\n" : "\r";
    }
    // As the MIK opening shows it (its own tests check that), saved with DOS line ends.
    std::string mik_shown = bytes;
    apply_text_mode(mik_shown);
    convert_mik_to_cp1251(mik_shown);
    std::string mik_saved;
    // Stands for the character before the text; at the start of a file there is none.
    char previous = '\0';
    append_with_dos_line_ends(mik_saved, mik_shown, previous);
    struct Case {
        const char* name;
        std::uint16_t open_command;
        std::string saved;
    } cases[] = {
        {"all.txt", 9074, bytes},
        {"all.mik", 9075, mik_saved},
    };
    // The first row must return the very bytes it was given. The MIK row must return the converted
    // text, because its save does not go back to MIK.
    for (Case& c : cases) {
        std::string path = folder.write(c.name, bytes);
        ASSERT_TRUE(ModalScript().choose_file(path, 0).run([&] { choose(c.open_command); }));
        choose(command_id::save);
        // Compared inside EXPECT_TRUE, so a failure prints the file's name and not hundreds of raw
        // bytes.
        EXPECT_TRUE(read_file(path) == c.saved) << c.name;
    }
}

TEST_F(DocumentDialogs, FailuresShowTheirBoxesAndChangeNothing) {
    std::string doc = folder.write("doc.txt", "doc");
    ASSERT_TRUE(ModalScript().choose_file(doc, 0).run([] { choose(command_id::open); }));
    std::string big = folder.write("big.txt", "");
    // Grows the empty file to 10500001 bytes without writing any text; Open must refuse a file of
    // this size.
    std::filesystem::resize_file(big, 10'500'001);
    // A path the current path cannot hold, in a folder that exists.
    std::string deep = folder.root();
    // Each step adds 41 characters. A root of 20 characters grows to 266 in six steps, and
    // "/doc.txt" makes it 274. Many short folder names are used because file systems commonly
    // limit a single name to 255 bytes.
    while (deep.size() < 250) {
        deep += "/" + std::string(40, 'd');
    }
    std::filesystem::create_directories(deep);
    // Taken after the successful Open, so the comparison at the end shows that neither failure
    // touched the title.
    std::string title = editor->main_window->title();

    MessageBoxSeen open_box, save_box;
    ASSERT_TRUE(ModalScript().choose_file(big, 0).press_ok(&open_box).run(
        [] { choose(command_id::open); }));
    EXPECT_EQ(open_box.text, "Свитъкът не може да бъде отворен.");
    EXPECT_EQ(open_box.caption, "Грешка!");
    ASSERT_TRUE(ModalScript().choose_file(deep + "/doc.txt", 0).press_ok(&save_box).run([] {
        choose(command_id::save_as);
    }));
    EXPECT_EQ(save_box.text, "Не мога да го запиша: името е твърде дълго!");
    EXPECT_EQ(save_box.caption, "Неуспех!");
    EXPECT_FALSE(std::filesystem::exists(deep + "/doc.txt"));
    // Text, title, path and recent list are all checked, since a command that stopped halfway
    // could have changed one of them and not the rest.
    EXPECT_EQ(editor_text(), "doc");
    EXPECT_EQ(editor->main_window->title(), title);
    EXPECT_STREQ(editor->document.current_path, doc.c_str());
    EXPECT_EQ(entries_below_save_as().size(), 3u);  // doc.txt, the empty entry, "И&зход"
}

TEST_F(DocumentDialogs, RecentItemsStandNewestFirstAndReopenTheirFiles) {
    std::vector<std::string> paths;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        // Each file holds its own name, so the text in the editor tells which file was opened.
        paths.push_back(folder.write(name, name));
        ASSERT_TRUE(
            ModalScript().choose_file(paths.back(), 0).run([] { choose(command_id::open); }));
    }
    EXPECT_EQ(entries_below_save_as(),
              (std::vector<std::string>{paths[2], paths[1], paths[0], "", "И&зход\tCtrl+1"}));
    // The numbers run from the oldest file, against the order on screen: 7000 is one.txt, at the
    // bottom, and 7002 is three.txt, at the top. Reopening a file does not renumber them, or the
    // second and third rows would find other files.
    struct Case {
        std::uint16_t command;
        const char* text;
    } cases[] = {{7000, "one.txt"}, {7002, "three.txt"}, {7001, "two.txt"}};
    for (Case& c : cases) {
        choose(c.command);
        EXPECT_EQ(editor_text(), c.text);
    }
}

TEST_F(DocumentDialogs, TheLastDocumentOfTheMemoryFileReopensWithItsCode) {
    std::string mik = folder.write("last.mik", "\x80\xA0\r\n");
    // A condition on the temporary folder rather than on the editor: the test stops here when the
    // path has 50 characters or more.
    ASSERT_LT(mik.size(), 50u);
    // The document's path ends at "#" and its code stands on the next line. The 128 is what makes
    // the entry reopen as MIK, as the converted text below shows.
    open_editor("20 20 600 400\n" + mik + "#\n128");
    ASSERT_EQ(entries_below_save_as(), (std::vector<std::string>{mik, "И&зход\tCtrl+1"}));
    choose(command_id::last_document);
    EXPECT_EQ(editor_text(), "\xC0\xE0\n");
    EXPECT_EQ(editor->document.text_code, kTextCodeMik);
    EXPECT_EQ(editor->main_window->title(), utf8_to_cp1251(title_for(mik)));

    // Closing remembers the document last opened, with its code, for the next run.
    std::string other = folder.write("other.mik", "\x80");
    ASSERT_TRUE(ModalScript().choose_file(other, 0).run([] { choose(command_id::open_mik); }));
    choose(command_id::exit);
    // Lets the events that the exit command has queued run, so the memory file is written before
    // it is read.
    QCoreApplication::processEvents();
    std::string memory = read_file(folder.path("pamet.slv"));
    EXPECT_NE(memory.find("\n" + other + "#\n128"), std::string::npos) << memory;
}

TEST_F(DocumentDialogs, ADropOfTwoFilesOpensTheLast) {
    std::string first = folder.write("first.txt", "first");
    std::string last = folder.write("last.txt", "last");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(last))});
    // In a Qt scroll area the drops over the text arrive at the viewport, not at the widget around
    // it, so the viewport is the second target.
    auto* edit_widget = dynamic_cast<QAbstractScrollArea*>(editor->edit_control);
    for (QWidget* target : {static_cast<QWidget*>(dynamic_cast<QMainWindow*>(editor->main_window)),
                            edit_widget->viewport()}) {
        // Without this the second round would find "last" already there from the first one and
        // pass even if its drop did nothing.
        editor->edit_control->set_text("before");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // In a real drag a refused enter event means that no drop follows. Events sent by hand
        // arrive regardless, so the acceptance needs a check of its own.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(editor_text(), "last");
        EXPECT_STREQ(editor->document.current_path, last.c_str());
    }
    EXPECT_EQ(entries_below_save_as().size(), 2u);  // a drop is not listed
}

namespace {

// Reads the title as Qt holds it, with the "*" in front of changed text. The window's own title()
// leaves that mark out, so only this one can test it.
std::string shown_title() {
    return dynamic_cast<QMainWindow*>(editor->main_window)->windowTitle().toStdString();
}

// Sends real key events, so the text counts as changed by the user. They go in at the caret, which
// is at the start after a file is opened: "typed " before "current" gives "typed current".
void type_into_editor(const char* text) {
    QTest::keyClicks(dynamic_cast<QWidget*>(editor->edit_control), text);
}

// The mime data and both events can live on the stack, because sendEvent returns only after the
// target has handled them.
void drop_on_editor(const std::string& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    auto* target = dynamic_cast<QAbstractScrollArea*>(editor->edit_control)->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// A command that replaces the text: how it is run once the question (if any) is answered, and
// the text it shows when it goes on.
struct ReplacingCommand {
    const char* name;
    // Adds the steps of the command's own dialogs, when it goes on, and runs it.
    std::function<bool(ModalScript&, bool goes_on)> run;
    std::string shown;  // "" for "what the current file holds" (Reload)
};

}  // namespace

TEST_F(DocumentDialogs, EveryCommandThatReplacesUnsavedTextAsksFirst) {
    // Declared before the lambdas, which hold it by reference: the path is assigned anew in each
    // round, and they read it when they run.
    std::string other;
    // Such a command has no dialog of its own, so goes_on makes no difference to its steps.
    auto by_menu = [](std::uint16_t command) {
        return
            [command](ModalScript& script, bool) { return script.run([=] { choose(command); }); };
    };
    auto by_dialog = [&other](std::uint16_t command) {
        return [command, &other](ModalScript& script, bool goes_on) {
            // A cancelled question ends the command before its file dialog, so no step for that
            // dialog may be added then.
            if (goes_on) {
                script.choose_file(other, 0);
            }
            return script.run([=] { choose(command); });
        };
    };
    // "recent" runs the lowest number, which is the oldest entry, so it brings back the file
    // opened before the current one. "last document" takes the file named in the memory file at
    // the start, not one opened since.
    const ReplacingCommand commands[] = {
        {"new", by_menu(command_id::new_document), ""},
        {"open", by_dialog(command_id::open), "other"},
        {"open MIK", by_dialog(command_id::open_mik), "other"},
        {"reload", by_menu(command_id::reload_document), "(the file)"},
        {"recent", by_menu(command_id::first_recent_document), "other"},
        {"last document", by_menu(command_id::last_document), "last"},
        {"drop",
         [&other](ModalScript& script, bool) { return script.run([&] { drop_on_editor(other); }); },
         "other"},
    };
    enum class Case { unchanged, yes, no, cancel };
    for (const ReplacingCommand& command : commands) {
        for (Case c : {Case::unchanged, Case::yes, Case::no, Case::cancel}) {
            SCOPED_TRACE(std::string(command.name) + " " + std::to_string(static_cast<int>(c)));
            std::string last = folder.write("last.txt", "last");
            // Each round starts a fresh editor, so neither the recent list nor an unsaved text is
            // left over from the round before.
            open_editor("20 20 600 400\n" + last + "#\n1251");
            other = folder.write("other.txt", "other");
            std::string current = folder.write("current.txt", "current");
            // Opened before current.txt, which makes it the oldest recent entry, the one that the
            // "recent" row expects.
            ASSERT_TRUE(ModalScript().choose_file(other, 0).run([] { choose(command_id::open); }));
            ASSERT_TRUE(
                ModalScript().choose_file(current, 0).run([] { choose(command_id::open); }));
            if (c != Case::unchanged) {
                type_into_editor("typed ");
                ASSERT_EQ(shown_title(), "*" + title_for(current));
            }
            ModalScript script;
            MessageBoxSeen question;
            // For an unchanged text no answer is prepared, so a question that came anyway would
            // fail the round.
            if (c != Case::unchanged) {
                QuestionReply reply = c == Case::yes  ? QuestionReply::yes
                                      : c == Case::no ? QuestionReply::no
                                                      : QuestionReply::cancel;
                // The script plays its steps in order, so the answer must be added before
                // command.run adds the file dialog that follows the question.
                script.answer_question(reply, &question);
            }
            bool goes_on = c != Case::cancel;
            ASSERT_TRUE(command.run(script, goes_on)) << "a dialog that should not come, came";
            // Only a yes writes the file; after no or cancel it still holds "current".
            std::string on_disk = c == Case::yes ? "typed current" : "current";
            EXPECT_EQ(read_file(current), on_disk);
            if (!goes_on) {
                EXPECT_EQ(editor_text(), "typed current");
                EXPECT_EQ(shown_title(), "*" + title_for(current));
                EXPECT_EQ(question.text, "Текстът има незаписани промени. Да ги запиша ли?");
                EXPECT_EQ(question.caption, "Незаписани промени");
                continue;
            }
            // Reload reads the file after the question is settled: a yes gives "typed current",
            // just saved, while a no gives "current" and drops the typed words.
            EXPECT_EQ(editor_text(), command.shown == "(the file)" ? on_disk : command.shown);
            EXPECT_TRUE(shown_title().starts_with("КИВО")) << "no mark once replaced";
        }
    }
}

TEST_F(DocumentDialogs, EnterSavesAndEscapeOrTheCloseBoxCancel) {
    for (QuestionReply reply :
         {QuestionReply::escape_key, QuestionReply::close_box, QuestionReply::enter_key}) {
        open_editor("");
        std::string current = folder.write("current.txt", "current");
        ASSERT_TRUE(ModalScript().choose_file(current, 0).run([] { choose(command_id::open); }));
        type_into_editor("x");
        ASSERT_TRUE(
            ModalScript().answer_question(reply).run([] { choose(command_id::new_document); }));
        // Enter acts as a yes: the file gets the "x" and the new, empty text appears. The other
        // two leave the file as it was and keep the typed text on screen.
        bool saved = reply == QuestionReply::enter_key;
        EXPECT_EQ(editor_text(), saved ? "" : "xcurrent");
        EXPECT_EQ(read_file(current), saved ? "xcurrent" : "current");
    }
}

TEST_F(DocumentDialogs, AYesWhoseSaveFailsOrIsCancelledKeepsTheText) {
    // The document's folder is gone, so its save cannot be made.
    std::filesystem::create_directory(folder.path("gone"));
    std::string doomed = folder.write("gone/doc.txt", "doc");
    ASSERT_TRUE(ModalScript().choose_file(doomed, 0).run([] { choose(command_id::open); }));
    type_into_editor("typed ");
    // Removed only after the file was opened, so the document still points to a folder that no
    // longer exists when the yes tries to save.
    std::filesystem::remove_all(folder.path("gone"));
    MessageBoxSeen failure;
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::yes).press_ok(&failure).run([] {
        choose(command_id::new_document);
    }));
    EXPECT_EQ(failure.text, "Не мога да го запиша: папката я няма!");
    // The failed save also stopped the New command, so the only copy of the typed words is kept.
    EXPECT_EQ(editor_text(), "typed doc");
    EXPECT_EQ(shown_title(), "*" + title_for(doomed));

    // A new text has no file: "Да" asks for one, and a cancelled dialog cancels the command.
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::no).run([] {
        choose(command_id::new_document);
    }));
    type_into_editor("unnamed");
    std::string other = folder.write("other.txt", "other");
    // A single file dialog is prepared, the one that asks for the text's name. Cancelling it must
    // end Open before its own dialog appears.
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::yes).cancel_file_dialog(0).run([] {
        choose(command_id::open);
    }));
    EXPECT_EQ(editor_text(), "unnamed");
    std::string named = folder.path("named.txt");
    // The order of the steps is the order on screen: the question, then the dialog that names the
    // old text, then the one that chooses the file to open.
    ASSERT_TRUE(ModalScript()
                    .answer_question(QuestionReply::yes)
                    .choose_file(named, 0)
                    .choose_file(other, 0)
                    .run([] { choose(command_id::open); }));
    EXPECT_EQ(read_file(named), "unnamed");
    EXPECT_EQ(editor_text(), "other");
}

TEST_F(DocumentDialogs, TheTitleMarksTheTextFromItsFirstEditUntilSavedOrReplaced) {
    std::string doc = folder.write("doc.txt", "doc");
    ASSERT_TRUE(ModalScript().choose_file(doc, 0).run([] { choose(command_id::open); }));
    EXPECT_EQ(shown_title(), title_for(doc));
    type_into_editor("a");
    EXPECT_EQ(shown_title(), "*" + title_for(doc)) << "from the first key on";
    EXPECT_EQ(editor->main_window->title(), utf8_to_cp1251(title_for(doc)));
    editor->edit_control->undo();
    // Runs the events still waiting after the undo before the title is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown_title(), title_for(doc)) << "undone back to the file's text";
    type_into_editor("b");
    choose(command_id::save);
    EXPECT_EQ(shown_title(), title_for(doc));
    EXPECT_EQ(read_file(doc), "bdoc");
    type_into_editor("c");
    // The "c" is given up, so Reload shows "bdoc", the text of the save before it.
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::no).run([] {
        choose(command_id::reload_document);
    }));
    EXPECT_EQ(shown_title(), title_for(doc));
    EXPECT_EQ(editor_text(), "bdoc");
}

TEST_F(DocumentDialogs, AHardLinkedFileSavedFromTheEditorKeepsItsLinks) {
    std::string doc = folder.write("doc.txt", "doc");
    std::string twin = folder.path("twin.txt");
    // Gives the same file a second name. A save that put a new file in place of doc.txt would
    // leave twin.txt with the old text and one link each.
    ASSERT_EQ(::link(doc.c_str(), twin.c_str()), 0);
    ASSERT_TRUE(ModalScript().choose_file(doc, 0).run([] { choose(command_id::open); }));
    type_into_editor("new ");
    choose(command_id::save);
    struct stat info {};
    ASSERT_EQ(::stat(doc.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(read_file(twin), "new doc");
    // The two entries are the two names of the document.
    EXPECT_EQ(count_entries(folder.root()), 2) << "the backup is gone";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // also when the tests are only listed
    // The file dialog keeps its history in the user's settings; not the real user's here.
    TempFolder settings;
    ::setenv("XDG_CONFIG_HOME", settings.root().c_str(), 1);
    // Called after both variables are set, because Qt reads them as it starts, and after
    // InitGoogleTest has taken its own flags out of argv. The 0 above keeps a display platform
    // chosen from outside, while the 1 replaces the settings folder in any case.
    start_platform(argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// Reaches the Qt widget itself, for checks that need the full Unicode text, which the Windows-1251
// bytes of editor_text() cannot carry.
QPlainTextEdit* editor_widget() {
    return dynamic_cast<QMainWindow*>(editor->main_window)->findChild<QPlainTextEdit*>();
}

// A new cursor on a document stands at position 0, so the text goes in there wherever the visible
// caret is. It is inserted in one piece as Unicode, which lets a test use letters and symbols
// beyond ASCII.
void insert_at_start(const char* utf8) {
    QTextCursor cursor(editor_widget()->document());
    cursor.insertText(QString::fromUtf8(utf8));
}

const std::string bom = "\xEF\xBB\xBF";
// Mixes characters that Windows-1251 has, such as the quotes and "€", with some it lacks: "Ω", the
// combining accent and the emoji. Neither a detour through that code nor a joining of the accent
// with its letter would leave the bytes the same.
const std::string utf8_text = "„Здравей“ – €5, Ω, е\u0301 и 😀";

}  // namespace

// Real files through Open and Save, unedited and after an edit at the start.
TEST_F(DocumentDialogs, Utf8AndWindows1251FilesComeBackByteForByteAlsoAfterAnEdit) {
    const std::string cp1251 = utf8_to_cp1251("„Здравей“ – €5\r\nкрай\r\n");
    // A file keeps its mark, its line ends and its encoding, and the added "й" is written in that
    // encoding. In the last row 0xC0 and 0xFF can never occur in UTF-8, so the file is taken as
    // Windows-1251 and the letter becomes the single byte 0xE9.
    struct Case {
        const char* name;
        std::string bytes;
        std::string after_edit;  // with "й" typed at the start
    } cases[] = {
        {"mark crlf.txt", bom + utf8_text + "\r\nкрай\r\n", bom + "й" + utf8_text + "\r\nкрай\r\n"},
        {"mark lf.txt", bom + utf8_text + "\nкрай", bom + "й" + utf8_text + "\nкрай"},
        {"crlf.txt", utf8_text + "\r\n\r\n", "й" + utf8_text + "\r\n\r\n"},
        {"lf.txt", utf8_text + "\n", "й" + utf8_text + "\n"},
        {"windows-1251.txt", cp1251, "\xE9" + cp1251},
        {"not utf-8.txt", "\xC0\xE7 \xFF\xFE\x80\r\n\xD0", "\xE9\xC0\xE7 \xFF\xFE\x80\r\n\xD0"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write(c.name, c.bytes);
        ASSERT_TRUE(ModalScript().choose_file(path, 0).run([] { choose(command_id::open); }));
        // Saved once before the edit, so a change made by opening and saving alone is told apart
        // from one caused by typing.
        choose(command_id::save);
        EXPECT_TRUE(read_file(path) == c.bytes) << "unedited";
        insert_at_start("й");
        choose(command_id::save);
        EXPECT_TRUE(read_file(path) == c.after_edit) << "edited";
    }
}

TEST_F(DocumentDialogs, AWindows1251SaveThatWouldLoseCharactersOffersUtf8) {
    std::string path = folder.write("doc.txt", utf8_to_cp1251("ред"));
    ASSERT_TRUE(ModalScript().choose_file(path, 0).run([] { choose(command_id::open); }));
    // Two characters that Windows-1251 lacks. The emoji takes two UTF-16 units in Qt, yet the
    // question must count it as one, hence the 2 in its text.
    insert_at_start("Ω😀");
    MessageBoxSeen asked;
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::cancel, &asked).run([] {
        choose(command_id::save);
    }));
    EXPECT_EQ(asked.text, "Windows-1251 не може да запише 2 знака от текста: те ще станат \"?\".\n"
                          "Да запиша ли свитъка в UTF-8?");
    EXPECT_EQ(asked.caption, "Запис");
    EXPECT_EQ(read_file(path), utf8_to_cp1251("ред")) << "cancelled: nothing written";

    // "Не": the window shows what the file holds now, saved, caret and selection kept.
    editor_widget()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::no).run([] {
        choose(command_id::save);
    }));
    // One "?" stands for each lost character, so the emoji leaves one and not two.
    EXPECT_EQ(read_file(path), "??" + utf8_to_cp1251("ред"));
    EXPECT_EQ(editor_widget()->toPlainText(), QString::fromUtf8("??ред"));
    EXPECT_FALSE(editor->edit_control->modified());
    EXPECT_EQ(shown_title(), title_for(path));
    EXPECT_EQ(editor->edit_control->caret(), 5);
    EXPECT_EQ(editor->edit_control->unstorable_count(), 0) << "a next save has nothing to ask";

    insert_at_start("Ω😀");
    ASSERT_TRUE(ModalScript().answer_question(QuestionReply::yes).run([] {
        choose(command_id::save);
    }));
    EXPECT_EQ(read_file(path), "Ω😀??ред");
    EXPECT_EQ(editor_widget()->toPlainText(), QString::fromUtf8("Ω😀??ред")) << "all kept";
    // After the yes the document itself is UTF-8, not just this one save.
    EXPECT_EQ(editor->document.text_code, kTextCodeUtf8);
}

// The dialogs start where the user is: the folder the editor was started from, then the
// current document's folder; Save as offers the encoding, the document's own preselected.
TEST_F(DocumentDialogs, DialogsStartInTheStartFolderThenInTheDocumentsFolder) {
    // The current directory belongs to the whole process, so it is kept here and put back before
    // the temporary folder is removed.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(folder.path("start"));
    std::filesystem::create_directories(folder.path("texts"));
    // The window is already open at this point, so the first dialog must follow the directory as
    // it is when the command runs.
    std::filesystem::current_path(folder.path("start"));
    FileDialogSeen first;
    EXPECT_TRUE(ModalScript().cancel_file_dialog(0, &first).run([] { choose(command_id::open); }));
    // The expected path is made canonical, so a temporary folder reached through a symbolic link
    // still compares equal.
    EXPECT_EQ(first.folder, std::filesystem::canonical(folder.path("start")).string());
    EXPECT_TRUE(first.encodings.empty());

    std::string path = folder.write("texts/doc.txt", "Ж");
    ASSERT_TRUE(ModalScript().choose_file(path, 0).run([] { choose(command_id::open); }));
    FileDialogSeen save_as;
    std::string copy = folder.path("texts/copy.txt");
    // Here the 0 is a place in the list of encodings and picks Windows-1251, although the document
    // was read as UTF-8.
    EXPECT_TRUE(ModalScript().choose_file_in(copy, 0, &save_as).run([] {
        choose(command_id::save_as);
    }));
    std::filesystem::current_path(before);
    EXPECT_EQ(save_as.folder, std::filesystem::canonical(folder.path("texts")).string());
    EXPECT_EQ(save_as.encodings, (std::vector<std::string>{"Windows-1251", "UTF-8"}));
    // Encodings count from 0, so 1 is UTF-8, the code in which the "Ж" was read.
    EXPECT_EQ(save_as.preselected_encoding, 1);
    EXPECT_EQ(read_file(copy), utf8_to_cp1251("Ж")) << "saved as the Windows-1251 chosen";
    EXPECT_EQ(editor->document.text_code, kTextCodeCp1251);
}

// The memory file records a UTF-8 document with 65001, and the last-document entry reopens it
// as UTF-8, also while it holds ASCII only: a Ω typed then is saved in UTF-8 without a question.
TEST_F(DocumentDialogs, AUtf8DocumentIsRememberedWith65001AndReopensAsUtf8) {
    std::string doc = folder.write("u.txt", "Ж");
    ASSERT_TRUE(ModalScript().choose_file(doc, 0).run([] { choose(command_id::open); }));
    choose(command_id::exit);
    QCoreApplication::processEvents();
    EXPECT_NE(read_file(folder.path("pamet.slv")).find("\n" + doc + "#\n65001"), std::string::npos);

    // Five ASCII letters are the same bytes in both encodings, so the content cannot tell them
    // apart and only the remembered 65001 can.
    std::string ascii = folder.write("ascii.txt", "plain");
    // Replaces the memory file that the exit above has just written.
    open_editor("20 20 600 400\n" + ascii + "#\n65001");
    choose(command_id::last_document);
    EXPECT_EQ(editor->document.text_code, kTextCodeUtf8);
    insert_at_start("Ω");
    choose(command_id::save);
    EXPECT_EQ(read_file(ascii), "Ωplain");
}
