/*
 * Checks that a recovery record survives the way through its byte image and through a file, and
 * that sessions pass such files from an ended editor to the next one. A session starts in a state
 * folder and names the recovery file to write. While it runs nobody else can adopt it; leaving it
 * keeps its files for another session to adopt, and ending it removes them.
 */
#include "documents/recovery_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "documents/recovery_session.h"
#include "platform/file_replacement.h"
#include "tests/support/temp_folder.h"

namespace {

// The path has a line end inside and the text ends in one, so a parser that went by line ends
// alone, without the byte counts in the header, would fail the round trip.
RecoveryRecord sample_record() {
    RecoveryRecord record;
    record.path = "/tmp/\xE4\xEE\xEA\n\xF3\xEC\xE5\xED\xF2.txt";  // a line end inside a name
    record.title = "\xCA\xC8\xC2\xCE [doc]";
    record.text_code = kTextCodeMik;
    record.opened = true;
    record.caret = 3;
    record.text = "first\r\nsecond\nthird line ends here 12\n";
    return record;
}

// A field added to RecoveryRecord has to be compared here too, or its loss on the way through a
// file goes unnoticed.
bool same(const RecoveryRecord& a, const RecoveryRecord& b) {
    return a.path == b.path && a.title == b.title && a.text_code == b.text_code &&
           a.opened == b.opened && a.caret == b.caret && a.utf8 == b.utf8 && a.text == b.text &&
           a.shown_in_part == b.shown_in_part && a.byte_order_mark == b.byte_order_mark;
}

// Builds the bytes that parse_recovery accepts: the header, the raw text and one closing line end.
// That closing byte is what shows that the text was not cut short.
std::string image_of(const RecoveryRecord& record) {
    return recovery_header(record) + record.text + "\n";
}

}  // namespace

TEST(RecoveryFile, ComesBackAsWrittenAndRefusesAnythingElse) {
    RecoveryRecord record = sample_record();
    std::string image = image_of(record);
    std::optional<RecoveryRecord> parsed = parse_recovery(image);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(same(*parsed, record));

    RecoveryRecord empty;
    RecoveryRecord unicode = record;
    unicode.utf8 = true;
    unicode.byte_order_mark = true;
    unicode.text = "a text Windows-1251 cannot hold: \xE2\x9C\x93 \xF0\x9F\x98\x80";
    RecoveryRecord cut = record;
    cut.shown_in_part = true;
    // The defaults with no path or text, UTF-8 with a byte order mark, and a text shown in part
    // each have to come back unchanged.
    for (const RecoveryRecord& other : {empty, unicode, cut}) {
        ASSERT_TRUE(parse_recovery(image_of(other)));
        EXPECT_TRUE(same(*parse_recovery(image_of(other)), other));
    }

    // Edits a fresh copy of the intact image, so each broken case differs in one place. The line
    // must occur in the image: otherwise find gives npos and replace throws.
    auto changed = [&](const std::string& line, const std::string& by) {
        std::string bytes = image;
        return bytes.replace(bytes.find(line), line.size(), by);
    };
    // The path really has 18 bytes, so a claimed length of 255 would swallow the header lines that
    // follow it.
    std::string long_path = changed("path " + std::to_string(record.path.size()), "path 255");
    // This length is far beyond the bytes present and does not fit 32 bits either, so a reader
    // that narrowed it would work with a different number.
    std::string huge_text =
        changed("text " + std::to_string(record.text.size()), "text 99999999999");
    std::string negative = changed("caret 3", "caret -1");
    std::string opened_two = changed("opened 1", "opened 2");
    std::string utf8_two = changed("utf8 0", "utf8 2");
    std::string partial_two = changed("partial 0", "partial 2");
    std::string without_mark = changed("mark 0\n", "");
    // "KIVO recovery 3" is 15 bytes long, so substr(15) keeps all that follows the version digit
    // and the case differs in that digit alone.
    const std::string broken[] = {
        "",
        image.substr(0, image.size() - 1),  // the last line end missing: cut short
        image.substr(0, image.size() / 2),
        image + "x",
        "KIVO recovery 3" + image.substr(15),
        partial_two,
        without_mark,
        long_path,
        huge_text,
        negative,
        opened_two,
        utf8_two,
    };
    // What an editor before "partial" and "mark" wrote still comes back.
    std::string first = "KIVO recovery 1" + changed("partial 0\nmark 0\n", "").substr(15);
    // Both lines are gone and the version says 1, so the two fields keep their false defaults. The
    // case without_mark lacks a line too but keeps the current version, and is refused.
    ASSERT_TRUE(parse_recovery(first));
    EXPECT_TRUE(same(*parse_recovery(first), record));
    for (const std::string& bytes : broken) {
        EXPECT_FALSE(parse_recovery(bytes)) << bytes;
    }
}

TEST(RecoveryFile, AnInterruptedWriteLeavesThePreviousRecoveryWhole) {
    TempFolder folder;
    std::string file = folder.path("editor.recovery");
    RecoveryRecord first = sample_record();
    ASSERT_TRUE(write_recovery_file(file, first));
    // What a write killed half-way leaves beside it.
    write_file(folder.path(temporary_prefix(file) + "0123456789"),
               image_of(sample_record()).substr(0, 20));
    // The leftover lies under a temporary name, so reading the recovery does not meet its 20
    // bytes.
    std::optional<RecoveryRecord> read = read_recovery_file(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(same(*read, first));

    RecoveryRecord second = first;
    second.text = "newer";
    ASSERT_TRUE(write_recovery_file(file, second));
    EXPECT_EQ(read_recovery_file(file)->text, "newer");
    EXPECT_EQ(count_entries(folder.root()), 2) << "the recovery and what the killed write left";
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the text is the user's alone";

    // Writing does not create the folder; it has to be there before, as starting a session makes
    // sure.
    EXPECT_FALSE(write_recovery_file(folder.path("missing/editor.recovery"), first));
    EXPECT_FALSE(read_recovery_file(folder.path("none")));
}

TEST(RecoverySession, OnlyAnEndedEditorsRecoveryIsTakenAndOnlyOnce) {
    TempFolder folder;
    std::string state = folder.path("state/kivo");
    RecoverySession running;
    ASSERT_TRUE(start_recovery_session(running, state));
    ASSERT_TRUE(write_recovery_file(running.recovery_file, sample_record()));

    RecoverySession other;
    EXPECT_FALSE(adopt_ended_session(other, state)) << "its editor still runs";

    // Leaving keeps the recovery and its lock file in the folder, which is how the test plays an
    // editor that ended without cleaning up.
    leave_recovery_session(running);
    std::optional<RecoveryRecord> taken = adopt_ended_session(other, state);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(same(*taken, sample_record()));
    // The adopted files still lie in the folder, but now they belong to a running session, so a
    // third one finds nothing to take.
    RecoverySession third;
    EXPECT_FALSE(adopt_ended_session(third, state)) << "already taken over";

    // Ending, unlike leaving, removes the recovery and the lock, which empties the folder.
    end_recovery_session(other);
    EXPECT_EQ(count_entries(state), 0);
}

TEST(RecoverySession, TheNewestEndedRecoveryIsTakenAndEmptySessionsGo) {
    TempFolder folder;
    std::string state = folder.path("kivo");
    RecoverySession older, newer, empty;
    ASSERT_TRUE(start_recovery_session(older, state));
    ASSERT_TRUE(start_recovery_session(newer, state));
    ASSERT_TRUE(start_recovery_session(empty, state));
    RecoveryRecord record = sample_record();
    record.text = "older";
    ASSERT_TRUE(write_recovery_file(older.recovery_file, record));
    record.text = "newer";
    ASSERT_TRUE(write_recovery_file(newer.recovery_file, record));
    // Both files were written within moments of each other, so their times could be equal; five
    // seconds make the order certain.
    std::filesystem::last_write_time(
        older.recovery_file,
        std::filesystem::last_write_time(newer.recovery_file) - std::chrono::seconds(5));
    std::string older_lock = older.lock_file;
    leave_recovery_session(older);
    leave_recovery_session(newer);
    leave_recovery_session(empty);

    RecoverySession first, second;
    ASSERT_TRUE(adopt_ended_session(first, state));
    EXPECT_EQ(read_recovery_file(first.recovery_file)->text, "newer");
    // Three locks and two recoveries were there. Adopting removes the lock without a recovery, and
    // the adopted pair stays in place, which leaves two pairs.
    EXPECT_EQ(count_entries(state), 4) << "the empty session's lock is gone";
    // The first session still holds the newest recovery, so this adoption has to pass over it and
    // go on to the older one.
    std::optional<RecoveryRecord> next = adopt_ended_session(second, state);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "older");
    EXPECT_EQ(second.lock_file, older_lock);
}

TEST(RecoverySession, TheFolderFollowsXdgStateHome) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    // Copied at once, because a later setenv may change or free what getenv pointed to.
    std::string kept = saved ? saved : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    EXPECT_EQ(default_recovery_folder(), "/somewhere/state/kivo");
    ::setenv("XDG_STATE_HOME", "relative", 1);
    ::setenv("HOME", "/home/user", 1);
    // A relative XDG_STATE_HOME is ignored, and the folder falls back to .local/state under HOME.
    EXPECT_EQ(default_recovery_folder(), "/home/user/.local/state/kivo");
    ::setenv("HOME", home.c_str(), 1);
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was unset is unset again, since an empty one is not the same.
    if (saved) {
        ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
}
