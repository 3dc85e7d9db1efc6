#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "documents/document_commands.h"
#include "documents/document_file.h"
#include "documents/recent_list.h"
#include "platform/cp1251_literal.h"
#include "tests/documents/document_fixture.h"

namespace {

// The defaulted comparison takes in path, opened flag, code, title and text together, so one
// EXPECT_EQ covers a whole outcome.
struct Seen {
    std::string path;
    bool opened;
    TextCode text_code;
    std::string title;
    std::string text;
    bool operator==(const Seen&) const = default;
};

}  // namespace

class DocumentOpening : public DocumentTest {
protected:
    Seen seen() const {
        return {document.current_path, document.opened, document.text_code, window.title_text,
                edit.text};
    }
    // A document already on screen, so that what an opening leaves alone shows.
    void show_old_document(TextCode code) {
        set_current_path(document, "/old.txt");
        document.opened = true;
        document.text_code = code;
        window.title_text = "old title";
        edit.text = "old text";
    }
};

TEST_F(DocumentOpening, EachOutcomeChangesTheStateItsOwnWay) {
    std::string big = folder.write("big.txt", "");
    std::filesystem::resize_file(big, kMaxDocumentBytes + 1);
    std::filesystem::create_directory(folder.path("dir.txt"));
    std::string long_path = "/" + std::string(kMaxPathBytes, 'p');
    enum Change { nothing, cleared_opened, opened_file };
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no such file
        // Given apart because a zero byte may stand inside bytes: strlen would find 2 in "ab\0cd",
        // not 5.
        std::size_t size;
        TextCode code;
        bool refuse_text;
        bool result;
        Change change;
        bool opened;
        const char* text;
        // In lines.mik the CR before LF goes, 0x1A ends the text and 0x40 is added to 0x80 and
        // 0xA0, which gives C0, LF, E0; the 0x81 after the end is dropped.
        bool titled;
    } cases[] = {
        {"empty.txt", "", 0, 1251, false, true, opened_file, true, "", true},
        {"empty.mik", "", 0, 128, false, false, nothing, true, "old text", false},
        {"missing.txt", nullptr, 0, 1251, false, false, nothing, true, "old text", false},
        {"missing.mik", nullptr, 0, 128, false, false, nothing, true, "old text", false},
        {"zero.txt", "ab\0cd", 5, 1251, false, true, opened_file, true, "ab", true},
        {"lines.mik", "\x80\r\n\xA0\x1A\x81", 6, 128, false, true, opened_file, true, "\xC0\n\xE0",
         true},
        {"refused.txt", "text", 4, 1251, true, true, opened_file, true, "old text", false},
        {"refused.mik", "text", 4, 128, true, true, opened_file, false, "", true},
        {"dir.txt", nullptr, 0, 1251, false, false, cleared_opened, false, "old text", false},
        {"dir.txt", nullptr, 0, 128, false, false, nothing, true, "old text", false},
        {"big.txt", nullptr, 0, 1251, false, false, nothing, true, "old text", false},
        {"big.txt", nullptr, 0, 128, false, false, nothing, true, "old text", false},
        {nullptr, nullptr, 0, 1251, false, false, nothing, true, "old text", false},
    };
    for (Case& c : cases) {
        // A null name picks the overlong path; a null bytes field writes no file, which leaves
        // missing names missing and big.txt and dir.txt as prepared above.
        std::string path = c.name ? folder.path(c.name) : long_path;
        if (c.bytes) {
            folder.write(c.name, std::string(c.bytes, c.size));
        }
        show_old_document(c.code);
        Seen before = seen();
        edit.refuse_text = c.refuse_text;
        EXPECT_EQ(open_document(session, path.c_str()), c.result) << path;
        Seen expected = before;
        if (c.change == cleared_opened) {
            expected.opened = false;
            expected.text_code = kTextCodeCp1251;
        } else if (c.change == opened_file) {
            // An editor that refuses the text still gives a true result and the new path. Under
            // 1251 the old title and text stay; under 128 the title is new, the text empty and
            // opened false.
            expected = {path, c.opened, c.code, c.titled ? title_for(path) : before.title, c.text};
        }
        EXPECT_EQ(seen(), expected) << path;
    }
}

TEST_F(DocumentOpening, NewClearsTheEditorAndKeepsPathAndCode) {
    show_old_document(kTextCodeMik);
    new_document(session);
    EXPECT_EQ(seen(), (Seen{"/old.txt", false, kTextCodeMik, title_for("Безимен"_cp1251), ""}));
}

TEST_F(DocumentOpening, ReloadRereadsWithTheCurrentCodeOrWarns) {
    std::string path = folder.write("doc.txt", "first");
    ASSERT_TRUE(open_document(session, path.c_str()));
    folder.write("doc.txt", "\x80 second");
    reload_document(session);
    EXPECT_EQ(edit.text, "\x80 second");

    // A Windows-1251 file reloaded while the code is MIK comes back converted.
    document.text_code = kTextCodeMik;
    reload_document(session);
    EXPECT_EQ(edit.text, "\xC0 second");
    EXPECT_TRUE(dialog_script.boxes.empty());

    // New drops the opened flag but keeps the path, so the reload must go by the flag: it warns
    // and leaves the editor empty instead of rereading doc.txt.
    new_document(session);
    reload_document(session);
    ASSERT_EQ(dialog_script.boxes.size(), 1u);
    EXPECT_EQ(dialog_script.boxes[0],
              (MessageBoxShown{nullptr, "Не е отварян свитък!", "Как да презаредя?!"}));
    EXPECT_EQ(edit.text, "");
}

TEST_F(DocumentOpening, TheOpenCommandsSetTheCodeEvenWhenCancelled) {
    // No answer is scripted, so the dialogs end without a file. The codes alternate to make each
    // run change the value, and the last one leaves MIK for the reload below.
    struct Case {
        TextCode command_code;
    } cases[] = {{kTextCodeMik}, {kTextCodeCp1251}, {kTextCodeMik}};
    for (Case& c : cases) {
        open_document_command(session, c.command_code);
        EXPECT_EQ(document.text_code, c.command_code);
    }
    EXPECT_EQ(dialog_script.calls.size(), 3u);
    EXPECT_EQ(dialog_script.calls[0].mode, FileDialogMode::open);

    // The next reload then reads by MIK.
    std::string path = folder.write("doc.txt", "\xA0");
    set_current_path(document, path);
    document.opened = true;
    reload_document(session);
    EXPECT_EQ(edit.text, "\xE0");
}

TEST_F(DocumentOpening, ADropOpensTheLastFileOrLeavesEverythingAsItWas) {
    std::string first = folder.write("first.txt", "first");
    // The name's .mik ending chooses nothing here: with code Windows-1251 the bytes stay 80 0D 0A,
    // with MIK they become C0 0A.
    std::string last = folder.write("last.mik", "\x80\r\n");
    std::filesystem::create_directory(folder.path("dir.txt"));
    struct Case {
        std::vector<std::string> files;
        TextCode code;
        bool opens;
        std::string text;
    } cases[] = {
        {{first, last}, kTextCodeCp1251, true, "\x80\r\n"},
        {{first, last}, kTextCodeMik, true, "\xC0\n"},
        {{last, first}, kTextCodeCp1251, true, "first"},
        {{first, folder.path("dir.txt")}, kTextCodeCp1251, false, ""},
        {{first, folder.path("missing.txt")}, kTextCodeMik, false, ""},
        {{}, kTextCodeCp1251, false, ""},
    };
    for (Case& c : cases) {
        show_old_document(c.code);
        Seen before = seen();
        open_dropped_files(session, c.files);
        if (c.opens) {
            const std::string& path = c.files.back();
            EXPECT_EQ(seen(), (Seen{path, true, c.code, title_for(path), c.text})) << path;
        } else {
            // A directory dropped under Windows-1251 leaves opened set, unlike open_document on a
            // directory, which clears it. The good first file is not opened in place of a bad last
            // one.
            EXPECT_EQ(seen(), before);
        }
    }
    EXPECT_EQ(session.recent.recent_next, 0);
    EXPECT_TRUE(dialog_script.boxes.empty());
}
