/*
 * Tests the recent documents in the first popup: where their items stand, how slots are reused,
 * and which text code each entry reopens with. Documents are opened through the scripted dialog or
 * added directly, then the fake window's popup, the edit text and the session's slots are
 * compared. Commands from 7000 up belong to the slots, 205 is the last document's entry, and 9072
 * and 9073 are the fixed items around them.
 */
#include "documents/document_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documents/recent_list.h"
#include "tests/documents/document_fixture.h"

namespace {

// The commands of the popup's items from the one after "Запази &като..." on.
std::vector<std::uint16_t> commands_below_save_as(const FakeMainWindow& window) {
    std::vector<std::uint16_t> commands;
    bool below = false;
    for (const PopupItem& item : window.first_popup) {
        if (below && item.command != 0) {
            commands.push_back(item.command);
        }
        // Updated after the test above, so item 9072 itself is left out. Separators, command 0,
        // are skipped as well.
        below = below || item.command == 9072;
    }
    return commands;
}

std::string label_of(const FakeMainWindow& window, std::uint16_t command) {
    for (const PopupItem& item : window.first_popup) {
        if (item.command == command) {
            return item.label;
        }
    }
    return "(none)";
}

void set_last_document_path(DocumentSession& session, const std::string& path) {
    // strncpy fills the rest of the copied range with zeros, so a shorter path leaves nothing of a
    // longer one behind. The array's last byte is not written.
    std::strncpy(session.last_document_path, path.c_str(), sizeof session.last_document_path - 1);
}

// What start-up does for the memory file's document.
void insert_last_document_entry(FakeMainWindow& window, const DocumentSession& session) {
    // An empty path is not the placeholder, so it still gets an entry, with an empty label.
    if (!is_placeholder_path(session.last_document_path)) {
        window.insert_menu_item(9073, 205, session.last_document_path);
    }
}

}  // namespace

class RecentDocuments : public DocumentTest {
protected:
    // Opens path through the open dialog with the given code.
    void open_through_dialog(const std::string& path, TextCode code) {
        // The answer is queued first, since a dialog that finds no answer counts as cancelled.
        answer_dialog(path);
        open_document_command(session, code);
    }
};

TEST_F(RecentDocuments, ItemsStandNewestFirstAboveTheLastDocument) {
    set_last_document_path(session, folder.write("last.txt", "last"));
    insert_last_document_entry(window, session);
    std::vector<std::string> paths;
    for (int i = 0; i < 13; ++i) {
        paths.push_back(folder.write("doc" + std::to_string(i) + ".txt", std::to_string(i)));
    }
    struct Case {
        int opened;
        std::vector<std::uint16_t> below_save_as;
    } cases[] = {
        {0, {205, 9073}},
        {1, {7000, 205, 9073}},
        {3, {7002, 7001, 7000, 205, 9073}},
        {11, {7010, 7009, 7008, 7007, 7006, 7005, 7004, 7003, 7002, 7001, 7000, 205, 9073}},
        // Slots 0 and 1 reused: their items are relabelled where they stand.
        {13, {7010, 7009, 7008, 7007, 7006, 7005, 7004, 7003, 7002, 7001, 7000, 205, 9073}},
    };
    // Carries over from case to case, so the counts must ascend: the case for 3 opens only two
    // more documents.
    int opened = 0;
    for (Case& c : cases) {
        for (; opened < c.opened; ++opened) {
            open_through_dialog(paths[opened], kTextCodeCp1251);
        }
        EXPECT_EQ(commands_below_save_as(window), c.below_save_as) << c.opened;
    }
    // There are 11 slots, so the twelfth document, paths[11], lands in slot 11 - 11 = 0 and the
    // thirteenth in slot 1, while slot 2 keeps paths[2].
    EXPECT_EQ(label_of(window, 7000), paths[11]);
    EXPECT_EQ(label_of(window, 7001), paths[12]);
    EXPECT_EQ(label_of(window, 7002), paths[2]);
    EXPECT_EQ(label_of(window, 205), std::string(session.last_document_path));
}

// With the placeholder there is no item 205 to insert before, so 7000 is appended behind 9073 and
// 7001 then goes in front of 7000. With an empty path 205 exists and both stand above it.
TEST_F(RecentDocuments, WithoutALastDocumentTheFirstItemGoesToTheEnd) {
    struct Case {
        std::string last_document;
        std::vector<std::uint16_t> below_save_as;
    } cases[] = {
        {std::string(kPlaceholderPath), {9073, 7001, 7000}},
        {"", {7001, 7000, 205, 9073}},
    };
    for (Case& c : cases) {
        // A fresh window drops the items the previous case inserted.
        window = FakeMainWindow();
        SetUp();
        set_last_document_path(session, c.last_document);
        insert_last_document_entry(window, session);
        open_through_dialog(folder.write("a.txt", "a"), kTextCodeCp1251);
        open_through_dialog(folder.write("b.txt", "b"), kTextCodeCp1251);
        EXPECT_EQ(commands_below_save_as(window), c.below_save_as);
    }
    // Looks at the popup of the last case, the one with the empty path.
    EXPECT_EQ(label_of(window, 205), "");
}

// Paths are not checked for duplicates; each opening takes a slot of its own and stores the code
// used then.
TEST_F(RecentDocuments, TheSameFileOpenedTwiceFillsTwoSlots) {
    std::string path = folder.write("twice.txt", "twice");
    open_through_dialog(path, kTextCodeCp1251);
    open_through_dialog(path, kTextCodeMik);
    EXPECT_EQ(label_of(window, 7000), path);
    EXPECT_EQ(label_of(window, 7001), path);
    EXPECT_EQ(session.recent.recent_slots[0].text_code, kTextCodeCp1251);
    EXPECT_EQ(session.recent.recent_slots[1].text_code, kTextCodeMik);
}

TEST_F(RecentDocuments, EachEntryReadsWithItsOwnCode) {
    // Both files hold the same bytes, so a difference in the text comes from the code alone: as
    // MIK, 0x80 and 0xA0 become 0xC0 and 0xE0 and CR LF becomes LF, while Windows-1251 leaves the
    // bytes as they are.
    std::string mik = folder.write("dos.mik", "\x80\xA0\r\n");
    std::string plain = folder.write("plain.txt", "\x80\xA0\r\n");
    open_through_dialog(mik, kTextCodeMik);
    open_through_dialog(plain, kTextCodeCp1251);
    struct Case {
        int command;
        std::string text;
        TextCode code;
        std::string path;
    } cases[] = {
        {7000, "\xC0\xE0\n", kTextCodeMik, mik},
        {7001, "\x80\xA0\r\n", kTextCodeCp1251, plain},
        {7000, "\xC0\xE0\n", kTextCodeMik, mik},
    };
    for (Case& c : cases) {
        open_recent_document(session, c.command);
        EXPECT_EQ(edit.text, c.text) << c.command;
        EXPECT_EQ(document.text_code, c.code);
        EXPECT_STREQ(document.current_path, c.path.c_str());
    }
    // Still 2 after three reopenings: opening from the list adds no slot.
    EXPECT_EQ(session.recent.recent_next, 2);
}

TEST_F(RecentDocuments, EntriesThatDoNothing) {
    std::string path = folder.write("doc.txt", "doc");
    // A slot filled while the code was neither 1251 nor MIK.
    document.text_code = 0;
    add_recent_document(session, path.c_str());
    // A slot whose file is gone.
    document.text_code = kTextCodeMik;
    add_recent_document(session, folder.path("gone.txt").c_str());
    edit.text = "kept";
    // In order: a slot with code 0, a slot whose file is missing, and two slots that were never
    // filled.
    for (int command : {7000, 7001, 7002, 7010}) {
        open_recent_document(session, command);
    }
    EXPECT_EQ(edit.text, "kept");
    EXPECT_EQ(document.text_code, kTextCodeMik);
    EXPECT_FALSE(document.opened);

    // A path too long for a slot is not listed.
    add_recent_document(session, ("/" + std::string(255, 'p')).c_str());
    // The path is 1 + 255 = 256 characters long, and its rejection leaves the next slot number at
    // 2.
    EXPECT_EQ(session.recent.recent_next, 2);
    EXPECT_EQ(label_of(window, 7002), "(none)");
}

TEST_F(RecentDocuments, TheLastDocumentOpensByTheCurrentCode) {
    set_last_document_path(session, folder.write("last.mik", "\x80\r\n"));
    struct Case {
        TextCode code;
        std::string text;
    } cases[] = {{kTextCodeMik, "\xC0\n"}, {kTextCodeCp1251, "\x80\r\n"}, {0, "untouched"}};
    // The code set here decides the reading: MIK turns 0x80 into 0xC0, Windows-1251 keeps it, and
    // 0 opens nothing.
    for (Case& c : cases) {
        edit.text = "untouched";
        document.text_code = c.code;
        open_last_document(session);
        EXPECT_EQ(edit.text, c.text) << c.code;
    }
    // Opening the last document does not enter it in the recent list.
    EXPECT_EQ(session.recent.recent_next, 0);

    // The entry of a first run has an empty path and opens nothing.
    session.last_document_path[0] = '\0';
    document.text_code = kTextCodeCp1251;
    // The code is a valid one again, so only the empty path can be what stops the opening. The
    // text is still the one set for the case with code 0.
    open_last_document(session);
    EXPECT_EQ(edit.text, "untouched");
}
