// The real editor started as a user starts it from a terminal: `kivo FILE`.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/documents/book_fixtures.h"
#include "tests/shell/editor_child.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each test drives a separate editor process through EditorChild: it waits for ready(), sends
// commands and keys, reads the window back as a map of texts with report(), and ends the process
// by Ctrl+1 or, in the last test, by a signal. Expected titles are built from this base: a name in
// brackets follows it, and a star before it marks text that is not saved.
const std::string base_title = "КИВО 07.05.2004";

TEST(EditorStart, AFileNamedOnTheCommandLineOpensAsTypedFromTheStartFolder) {
    TempFolder folder;
    fs::create_directories(folder.path("notes"));
    folder.write("notes/first.txt", "first");
    // UTF-8 with a mark, a character Windows-1251 lacks and an emoji: shown whole.
    std::string second = folder.write("notes/бележки.txt", "\xEF\xBB\xBFЗдравей, Ω 😀\r\nкрай\r\n");
    // Both names are typed relative to the start folder, while the title below is compared with
    // the path that folder.write returned, so the editor has to resolve them before it shows them.
    EditorChild editor(folder.root(), {"notes/first.txt", "notes/бележки.txt"});
    ASSERT_TRUE(editor.ready());
    std::map<std::string, std::string> shown = editor.report();
    // The text drops the mark and holds each CR LF as a single line feed. The save further down
    // must put both back for the bytes on disk to match.
    EXPECT_EQ(shown["text"], "Здравей, Ω 😀\nкрай\n") << "the last file named, like a drop";
    EXPECT_EQ(shown["title"], base_title + " [" + second + "]");
    // Ctrl+F saves under КИВО's own keys; it is not a search.
    ASSERT_TRUE(editor.send("ctrl F"));
    EXPECT_EQ(read_file(second), "\xEF\xBB\xBFЗдравей, Ω 😀\r\nкрай\r\n") << "saved unchanged";
    ASSERT_TRUE(editor.send("ctrl 1"));
    EXPECT_EQ(editor.wait_for_exit(), 0);
}

// Unsaved text left by the last run waits while the file named opens; "Възстанови
// незаписания текст" brings it back after the question about the present changes.
TEST(EditorStart, AFileNamedOpensWhileTheUnsavedTextWaitsForItsMenuItem) {
    TempFolder folder;
    {
        // The inner scope ends this editor before the next one starts, so the later run meets just
        // what this one left on disk. Ctrl+1 exits without a question even though the typed text
        // was not saved.
        EditorChild editor(folder.root());
        ASSERT_TRUE(editor.ready());
        EXPECT_FALSE(editor.send("command 9194")) << "no item while nothing waits";
        ASSERT_TRUE(editor.send("type left unsaved"));
        ASSERT_TRUE(editor.send("ctrl 1"));
        EXPECT_EQ(editor.wait_for_exit(), 0);
    }
    const std::string other = folder.write("other.txt", "other");
    {
        EditorChild editor(folder.root(), {"other.txt"});
        ASSERT_TRUE(editor.ready());
        std::map<std::string, std::string> shown = editor.report();
        EXPECT_EQ(shown["text"], "other");
        EXPECT_EQ(shown["title"], base_title + " [" + other + "]");
        EXPECT_EQ(shown["status"],
                  "Незаписан текст от миналия път чака: \"Вход\" - "
                  "\"Възстанови незаписания текст\".");
        // The caret stands at the start of the opened text, so typing "new " gives "new other".
        // That change is what the restore has to ask about.
        ASSERT_TRUE(editor.send("type new "));
        ASSERT_TRUE(editor.send("command 9194"));  // asks about "new "
        // Cancel must leave both sides as they were: the present text stays in the window, and the
        // waiting text can still be asked for by the same command.
        ASSERT_TRUE(editor.send("answer Отказ"));
        EXPECT_EQ(editor.report()["text"], "new other");
        ASSERT_TRUE(editor.send("command 9194"));
        ASSERT_TRUE(editor.send("answer Не"));
        shown = editor.report();
        EXPECT_EQ(shown["text"], "left unsaved");
        // The restored text belongs to no file, so the brackets with other.txt are gone and the
        // star is back. A later save therefore cannot land in other.txt by its title.
        EXPECT_EQ(shown["title"], "*" + base_title);
        EXPECT_EQ(shown["status"], "Незаписаният текст е възстановен.");
        // The command is still accepted after the restore, but now it just reports that nothing
        // waits.
        ASSERT_TRUE(editor.send("command 9194"));
        EXPECT_EQ(editor.report()["status"], "Няма незаписан текст за възстановяване.");
        ASSERT_TRUE(editor.send("ctrl 1"));
        EXPECT_EQ(editor.wait_for_exit(), 0);
    }
    EXPECT_EQ(read_file(other), "other");
    EditorChild editor(folder.root());  // without a file, the start restores as ever
    ASSERT_TRUE(editor.ready());
    EXPECT_EQ(editor.report()["text"], "left unsaved");
    ASSERT_TRUE(editor.send("ctrl 1"));
    EXPECT_EQ(editor.wait_for_exit(), 0);
}

TEST(EditorStart, ABookNamedOnTheCommandLineOpensAsANewTextTitledByIt) {
    TempFolder folder;
    write_fb2_fixture(folder.path("kniga.fb2"));
    const std::string book = read_file(folder.path("kniga.fb2"));
    EditorChild editor(folder.root(), {"kniga.fb2"});
    ASSERT_TRUE(editor.ready());
    std::map<std::string, std::string> shown = editor.report();
    EXPECT_EQ(shown["text"], fixture_book_text);
    // The brackets hold the book's own title where an opened text file would show its path.
    EXPECT_EQ(shown["title"], "*" + base_title + " [" + fixture_title + "]") << "unsaved";
    ASSERT_TRUE(editor.send("ctrl 1"));
    EXPECT_EQ(editor.wait_for_exit(), 0);
    EXPECT_EQ(read_file(folder.path("kniga.fb2")), book) << "the book is never written";
}

}  // namespace

// The window watches its file: another program's save is offered for reading while the text
// has no changes of its own, and a later Ctrl+F asks before writing over it.
TEST(EditorStart, AFileChangedByAnotherProgramIsNoticedWhileTheEditorRuns) {
    TempFolder folder;
    std::string doc = folder.write("a.txt", "as opened");
    EditorChild editor(folder.root(), {"a.txt"});
    ASSERT_TRUE(editor.ready());
    // The rename puts the finished file in place in one step, so the editor cannot read it half
    // written. The name then leads to a new file, and a watch tied to the old one would miss later
    // saves.
    auto save_from_outside = [&](const std::string& text) {
        write_file(folder.path("a.new"), text);
        fs::rename(folder.path("a.new"), doc);
    };
    // Polls every 50 ms for up to 10 seconds. On timeout it returns an empty string, so the
    // comparison at the caller fails and the test does not hang.
    auto wait_for_question = [&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string asked;
        while (asked.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            asked = editor.question();
        }
        return asked;
    };
    save_from_outside("the outside edit");
    EXPECT_EQ(wait_for_question(), "Файлът е променен извън КИВО. Да го презаредя ли?");
    ASSERT_TRUE(editor.send("click Да"));
    EXPECT_EQ(editor.report()["text"], "the outside edit");

    ASSERT_TRUE(editor.send("type mine "));
    save_from_outside("a second outside edit");
    // That no question comes can be shown only by waiting a while; a question asked too early
    // would appear in this half second.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(editor.question(), "") << "a text with changes of its own is asked at its save";
    ASSERT_TRUE(editor.post("ctrl F"));
    EXPECT_TRUE(wait_for_question().starts_with("Файлът е променен извън КИВО, след като"));
    ASSERT_TRUE(editor.send("click Отказ"));
    // Cancelling the save must leave the other program's version on disk, without "mine ".
    EXPECT_EQ(read_file(doc), "a second outside edit");
    editor.kill(SIGKILL);
}
