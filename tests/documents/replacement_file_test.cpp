/*
 * Checks that a document saved in chunks ends up with the complete new contents or, if the save
 * fails, keeps its old ones. A save begins, takes chunks and is then finished or abandoned.
 * Usually the chunks go to a temporary file that takes the document's place at the end; a document
 * with several hard links is written in place, with a backup to restore it from. The tests also
 * count folder entries, since a forgotten temporary is a failure too.
 */
#include "documents/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/cp1251.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace {

// Runs a whole save. A failed chunk only ends the loop: finish_replacement is still called and has
// to report the failure itself. The last chunk may be shorter, and an empty text writes no chunk
// at all. The chunk size must not be zero, or the loop would not advance.
bool write_in_chunks(const std::string& path, const std::string& text, std::size_t chunk) {
    ReplacementFile file;
    if (!begin_replacement(file, path)) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        if (!write_replacement_chunk(file, text.data() + at, std::min(chunk, text.size() - at))) {
            break;
        }
    }
    return finish_replacement(file);
}

// A file-size limit makes the write fail half-way, as a full disk does.
bool write_against_a_size_limit(const std::string& path, const std::string& text,
                                std::size_t chunk) {
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering only the soft limit allows raising it again without privileges. With chunks of 4096
    // bytes the limit falls into the thirteenth, since twelve make 49152.
    small.rlim_cur = 50000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool written = write_in_chunks(path, text, chunk);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    return written;
}

mode_t mode_of(const std::string& name) {
    struct stat info {};
    ::stat(name.c_str(), &info);
    // The mask drops the file type but keeps the set-id and sticky bits, so a change in those
    // shows as well.
    return info.st_mode & 07777;
}

}  // namespace

TEST(ReplacementFile, WritesEveryChunkAndLeavesNoTemporary) {
    TempFolder folder;
    std::string text;
    // The bytes run from 0 to 250, zeros and line ends included, so treating them as a C string
    // would show. As 251 divides none of the chunk sizes used below, swapped or repeated chunks
    // show too.
    for (int i = 0; i < 100000; ++i) {
        text += static_cast<char>(i % 251);
    }
    struct Case {
        const char* name;
        // Null means that the document does not exist before the save.
        const char* old_bytes;
        std::size_t chunk;
    } cases[] = {
        {"new.txt", nullptr, 4096},
        {"old.txt", "the old text, longer than nothing", 4096},
        {"odd.txt", "x", 1000},
        {"whole.txt", "x", text.size()},
    };
    for (Case& c : cases) {
        if (c.old_bytes) {
            folder.write(c.name, c.old_bytes);
        }
        EXPECT_TRUE(write_in_chunks(folder.path(c.name), text, c.chunk)) << c.name;
        EXPECT_TRUE(read_file(folder.path(c.name)) == text) << c.name;
    }
    EXPECT_EQ(count_entries(folder.root()), 4);
    // 5 << 19 is 2.5 MiB. Chunks of 3 << 19, or 1.5 MiB, give one full chunk and a last one of 1
    // MiB.
    std::string big(5 << 19, '\xE0');
    for (std::size_t chunk : {static_cast<std::size_t>(4096), static_cast<std::size_t>(3 << 19)}) {
        EXPECT_TRUE(write_in_chunks(folder.path("big.txt"), big, chunk));
        EXPECT_TRUE(read_file(folder.path("big.txt")) == big) << chunk;
    }
    // No chunk is written here, yet finishing must still leave an empty file.
    EXPECT_TRUE(write_in_chunks(folder.path("empty.txt"), "", 4096));
    EXPECT_EQ(read_file(folder.path("empty.txt")), "");
}

TEST(ReplacementFile, KeepsTheOldFilesPermissionsAndFollowsLinks) {
    TempFolder folder;
    std::string old = folder.write("mode.txt", "old");
    ::chmod(old.c_str(), 0640);
    // A new file under the common umask 022 would get 0644, so 0640 can only come from the old
    // file.
    ASSERT_TRUE(write_in_chunks(old, "new", 16));
    EXPECT_EQ(mode_of(old), 0640u);

    std::string real = folder.write("real.txt", "old");
    // The target is relative to the link's folder, so a save that resolved it against the current
    // directory would miss the real file.
    std::filesystem::create_symlink("real.txt", folder.path("link.txt"));
    ASSERT_TRUE(write_in_chunks(folder.path("link.txt"), "through the link", 16));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("link.txt")));
    EXPECT_EQ(read_file(real), "through the link");

    // A new document gets 0666 without the umask's bits, so 077 leaves 0600. The file names carry
    // the umask in decimal: 022 makes fresh18.txt.
    for (const auto& [umask, mode] : {std::pair{022u, 0644u}, {077u, 0600u}, {0u, 0666u}}) {
        const std::string fresh = folder.path("fresh" + std::to_string(umask) + ".txt");
        mode_t mask = ::umask(umask);
        ASSERT_TRUE(write_in_chunks(fresh, "new", 16));
        ::umask(mask);
        EXPECT_EQ(mode_of(fresh), mode) << umask;
    }
}

TEST(ReplacementFile, ANameThatFillsTheFolderEntryIsSavedToo) {
    // 125 Cyrillic letters take 250 bytes on disk, leaving no room to add to the name.
    TempFolder folder;
    std::string name;
    for (int i = 0; i < 125; ++i) {
        name += "я";
    }
    std::string old = folder.write(name, "old");
    // The save takes its path in Windows-1251, where such a letter is one byte, while the name on
    // disk is UTF-8 with two bytes for each.
    std::string path = utf8_to_cp1251(old);
    ASSERT_LE(path.size(), 254u);
    ASSERT_TRUE(write_in_chunks(path, "new", 16));
    EXPECT_EQ(read_file(old), "new");
    EXPECT_EQ(count_entries(folder.root()), 1);
}

TEST(ReplacementFile, AFailedWriteLeavesTheOldFileByteForByte) {
    const std::string old_text =
        "\xC0\xE7 \xF1\xFA\xEC \xF1\xF2\xE0\xF0\xE8\xFF\xF2 \xF2\xE5\xEA\xF1\xF2.\r\n";
    const std::string new_text(200000, 'n');
    TempFolder folder;

    std::string halfway = folder.write("halfway.txt", old_text);
    EXPECT_FALSE(write_against_a_size_limit(halfway, new_text, 4096));
    EXPECT_TRUE(read_file(halfway) == old_text) << "halfway";

    // A folder where no new file may be made, holding a file that may itself be written.
    std::string locked = folder.path("locked");
    std::filesystem::create_directory(locked);
    std::string inside = locked + "/doc.txt";
    write_file(inside, old_text);
    ::chmod(inside.c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    ::chmod(folder.root().c_str(), 0755);
    // The file may be written but nothing can be created beside it, so the save gives up instead
    // of overwriting the only copy. It runs unprivileged because root passes these permission
    // checks.
    EXPECT_EQ(as_unprivileged([&] { return write_in_chunks(inside, new_text, 4096); }), false);
    EXPECT_TRUE(read_file(inside) == old_text) << "inside";
    EXPECT_EQ(count_entries(locked), 1);

    // A file its owner made read-only is not replaced behind its back.
    std::string readonly = folder.write("readonly.txt", old_text);
    ::chmod(readonly.c_str(), 0444);
    ::chmod(folder.root().c_str(), 0777);
    // Replacing a file by renaming needs rights on the folder alone, and this folder is open to
    // all, so the save has to heed the file's own mode.
    EXPECT_EQ(as_unprivileged([&] { return write_in_chunks(readonly, new_text, 4096); }), false);
    EXPECT_TRUE(read_file(readonly) == old_text) << "readonly";

    // A folder in place of the file.
    std::filesystem::create_directory(folder.path("dir.txt"));
    EXPECT_FALSE(write_in_chunks(folder.path("dir.txt"), new_text, 4096));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("dir.txt")));

    // An abandoned write leaves nothing behind.
    ReplacementFile file;
    ASSERT_TRUE(begin_replacement(file, folder.path("halfway.txt")));
    write_replacement_chunk(file, "x", 1);
    abandon_replacement(file);
    EXPECT_TRUE(read_file(halfway) == old_text) << "halfway";
    // The four are halfway.txt, locked, readonly.txt and dir.txt; a temporary left behind would be
    // a fifth.
    EXPECT_EQ(count_entries(folder.root()), 4);
    std::string big(5 << 19, '\xE0');
    for (std::size_t chunk : {static_cast<std::size_t>(4096), static_cast<std::size_t>(3 << 19)}) {
        EXPECT_TRUE(write_in_chunks(folder.path("big.txt"), big, chunk));
        EXPECT_TRUE(read_file(folder.path("big.txt")) == big) << chunk;
    }
}

namespace {

nlink_t links_of(const std::string& name) {
    struct stat info {};
    ::stat(name.c_str(), &info);
    return info.st_nlink;
}

// A process id that no longer runs.
pid_t ended_process() {
    pid_t child = ::fork();
    // _exit skips the exit handlers and the flushing of buffers that the child copied from the
    // test program.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been waited for, so its id names no process until the system gives it out
    // again.
    return child;
}

}  // namespace

TEST(ReplacementFile, AHardLinkedFileIsWrittenInPlaceAndKeepsItsLinks) {
    TempFolder folder;
    std::string doc = folder.write("doc.txt", "old text");
    std::string other = folder.path("other-name.txt");
    ASSERT_EQ(::link(doc.c_str(), other.c_str()), 0);

    // Renaming a new file over doc.txt would leave the other name with the old text, so the bytes
    // have to go into the file that both names share.
    ASSERT_TRUE(write_in_chunks(doc, "the new, longer text", 4));
    EXPECT_EQ(links_of(doc), 2u);
    EXPECT_EQ(read_file(other), "the new, longer text");
    ASSERT_TRUE(write_in_chunks(doc, "short", 4));
    EXPECT_EQ(read_file(other), "short") << "the old tail is cut";
    EXPECT_EQ(count_entries(folder.root()), 2) << "the backup is gone after success";

    // A write that fails half-way puts the old contents back from the backup.
    const std::string old_text(30000, 'o');
    write_file(doc, old_text);
    // The first chunk of 1 MiB already crosses the limit of 50000 bytes, while the 30000 old bytes
    // fit under it, so the backup can be made and copied back.
    EXPECT_FALSE(write_against_a_size_limit(doc, std::string(2 << 20, 'n'), 1 << 20));
    EXPECT_TRUE(read_file(other) == old_text);
    EXPECT_EQ(links_of(doc), 2u);
    EXPECT_EQ(count_entries(folder.root()), 2);
}

TEST(ReplacementFile, NewFilesOfAnInterruptedSaveGoWithTheNextSaveItsBackupStays) {
    TempFolder folder;
    std::string doc = folder.write("doc.txt", "old");
    std::string ended = std::to_string(ended_process());
    // The parent process stands in for another editor that is still running.
    std::string running = std::to_string(::getppid());
    // The ten characters after the process id may hold a hyphen themselves, so a cleanup that
    // split the name at its last hyphen would miss this file.
    folder.write(".doc.txt.kivo-" + ended + "-Abc_-45678", "half a save");
    folder.write(".doc.txt.kivo-backup", "a backup of a save in place");
    folder.write(".doc.txt.kivo-backup-" + ended + "-xyzXYZ0123", "a newer backup");
    folder.write(".kivo-" + ended + "-0123456789", "half a save of a long name");
    folder.write(".doc.txt.kivo-" + running + "-0123456789", "another editor saving now");
    folder.write(".other.txt.kivo-" + ended + "-0123456789", "another file's");
    folder.write(".doc.txt.kivo-notes", "not ours");

    // Of the seven planted files the save removes two: the one named after doc.txt and the one
    // with no document's name, both with an ended process id and ten characters. A running id,
    // another document's name, "backup" or "notes" keeps a file.
    ASSERT_TRUE(write_in_chunks(doc, "new", 16));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
        left.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{
                        ".doc.txt.kivo-" + running + "-0123456789", ".doc.txt.kivo-backup",
                        ".doc.txt.kivo-backup-" + ended + "-xyzXYZ0123", ".doc.txt.kivo-notes",
                        ".other.txt.kivo-" + ended + "-0123456789", "doc.txt"}));
}
