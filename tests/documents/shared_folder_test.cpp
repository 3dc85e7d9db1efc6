// Root saving and keeping recoveries beside another user, in a shared sticky folder where the
// kernel protects nothing: no link of that user's is followed, no byte of root's shows, no
// name of ours can be guessed, and no recovery of theirs is read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "documents/recovery_file.h"
#include "documents/recovery_session.h"
#include "documents/replacement_file.h"
#include "tests/support/shared_folder.h"

namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it stands in, so this has to be a macro that expands inside
// the test itself.
#define NEED_SHARED_FOLDER(folder)                                                              \
    if (!(folder).ready) {                                                                      \
        GTEST_SKIP() << "needs root, to act as root beside the user nobody in a sticky folder"; \
    }

// The text goes as a single chunk, and true means that beginning, writing and finishing all
// succeeded.
bool save(const std::string& path, const std::string& text) {
    ReplacementFile file;
    return begin_replacement(file, path) &&
           write_replacement_chunk(file, text.data(), text.size()) && finish_replacement(file);
}

// Setting the mode with chmod after the write gives exactly these bits, whatever the umask is.
std::string root_file(const SharedFolder& folder, const std::string& name, const std::string& text,
                      mode_t mode) {
    std::string path = folder.path(name);
    write_file(path, text);
    ::chmod(path.c_str(), mode);
    return path;
}

// symlink_status looks at the name itself, so a link whose target does not exist still counts as
// one.
bool is_link(const std::string& path) {
    return fs::is_symlink(fs::symlink_status(path));
}

// Asking the open descriptor tells about the file being written, not about whatever its name leads
// to by now.
mode_t mode_of(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return info.st_mode & 07777;
}

}  // namespace

TEST(SharedFolder, AnInPlaceSavesBackupFollowsNoLinkAndOpensNoFileOfTheirs) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    std::string victim = folder.root.write("victim2", "root's own file");
    std::string missing = folder.root.path("created-by-a-link");
    // Each case puts something of the other user's at the plain backup name before root saves: a
    // link to root's file, a link to a name that opening for creation would bring into being, and
    // an empty file that everyone may write.
    struct Case {
        const char* document;
        std::function<bool(const std::string& backup)> plant;
    } cases[] = {
        {"doc.txt",
         [&](const std::string& at) { return ::symlink(victim.c_str(), at.c_str()) == 0; }},
        {"new.txt",
         [&](const std::string& at) { return ::symlink(missing.c_str(), at.c_str()) == 0; }},
        {"open.txt",
         [&](const std::string& at) {
             // Opening this file for the backup would succeed, and root's old text would end up in
             // a file the other user owns.
             write_file(at, "");
             return ::chmod(at.c_str(), 0666) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        std::string doc = root_file(folder, c.document, "root's secret old text", 0600);
        // The second hard link is what makes the save write in place and so need a backup at all.
        ASSERT_EQ(::link(doc.c_str(), (doc + ".link").c_str()), 0);
        std::string planted = folder.path(std::string(".") + c.document + ".kivo-backup");
        ASSERT_TRUE(as_other_user([&] { return c.plant(planted); }));

        ReplacementFile file;
        ASSERT_TRUE(begin_replacement(file, doc));
        struct stat backup {};
        // The backup exists only between beginning and a successful finish, so it is examined
        // here. lstat does not follow a link, so one at that name would fail the check for a
        // regular file.
        ASSERT_EQ(::lstat(file.backup.c_str(), &backup), 0);
        EXPECT_TRUE(S_ISREG(backup.st_mode));
        EXPECT_EQ(backup.st_mode & 0777, 0600u) << "the document's own mode";
        EXPECT_EQ(backup.st_uid, 0u);
        EXPECT_TRUE(write_replacement_chunk(file, "new", 3));
        EXPECT_TRUE(finish_replacement(file));
        // The other name shows the new text only if the document was written in place.
        EXPECT_EQ(read_file(doc + ".link"), "new");

        EXPECT_EQ(read_file(victim), "root's own file");
        EXPECT_FALSE(fs::exists(missing));
        // Reading through a planted link would show its target, and the two targets are checked
        // above, so this is for the planted plain file.
        if (!is_link(planted)) {
            EXPECT_EQ(read_file(planted), "") << "nothing of root's went into their file";
        }
    }
}

TEST(SharedFolder, TheNewFileHasTheDocumentsModeBeforeItsFirstByte) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    for (mode_t mode : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(mode);
        std::string doc = root_file(folder, "big.txt", "old", mode);
        ReplacementFile file;
        ASSERT_TRUE(begin_replacement(file, doc));
        // The mode is checked before the first chunk, because a file made with wider rights and
        // narrowed later could be opened in between and read through that descriptor afterwards.
        EXPECT_EQ(mode_of(file.descriptor), mode);
        std::string temporary = file.replacement.temporary;
        ASSERT_TRUE(write_replacement_chunk(file, std::string(3 << 20, 's').data(), 3 << 20));
        bool readable = as_other_user([&] { return ::access(temporary.c_str(), R_OK) == 0; });
        // 0004 is the read bit for others: it is set in 0644, but not in 0600 or 0640, so for
        // those two the temporary must be closed to the other user as well.
        EXPECT_EQ(readable, (mode & 0004) != 0) << "only what the saved file will show";
        ASSERT_TRUE(finish_replacement(file));
        struct stat saved {};
        ::stat(doc.c_str(), &saved);
        EXPECT_EQ(saved.st_mode & 07777, mode);
    }
}

TEST(SharedFolder, NamesTheOtherUserCanGuessStopNoSave) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    std::string victim = folder.root.write("victim", "root's own file");
    std::string doc = root_file(folder, "big.txt", "old", 0600);
    std::string pid = std::to_string(::getpid());
    // Plants 602 links, numbers 0 to 300 in two patterns made from the document's name, this
    // process's id and a counter. A save that built its temporary name in such a way would run
    // into them.
    ASSERT_TRUE(as_other_user([&] {
        for (int n = 0; n <= 300; ++n) {
            for (std::string name : {".big.txt.kivo-" + pid + "-" + std::to_string(n),
                                     "big.txt.kivo-" + std::to_string(n)}) {
                // A link that cannot be made fails the whole test, which would otherwise pass with
                // nothing in the way.
                if (::symlink(victim.c_str(), folder.path(name).c_str()) != 0) {
                    return false;
                }
            }
        }
        return true;
    }));
    for (int save_number = 0; save_number < 3; ++save_number) {
        ASSERT_TRUE(save(doc, "new text " + std::to_string(save_number)));
    }
    EXPECT_EQ(read_file(doc), "new text 2");
    EXPECT_EQ(read_file(victim), "root's own file");
    // The planted link is still there, so the saves neither replaced it nor took it for a leftover
    // of their own.
    EXPECT_TRUE(is_link(folder.path(".big.txt.kivo-" + pid + "-0")));
}

TEST(SharedFolder, ALinkTheOtherUserPlacedIsNotSavedThrough) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    std::string victim = folder.root.write("victim", "root's own file");
    std::string link = folder.path("doc.txt");
    ASSERT_TRUE(as_other_user([&] { return ::symlink(victim.c_str(), link.c_str()) == 0; }));
    // The link belongs to the other user and lies in a folder that user can write in, so the save
    // refuses it instead of writing to root's file.
    EXPECT_FALSE(save(link, "the attacker's text"));
    EXPECT_EQ(read_file(victim), "root's own file");

    // A link of root's own in the same folder is followed as before.
    std::string own = folder.path("own.txt");
    // Folder and target are the same as before and only the link's owner differs, so it is the
    // owner that decides.
    ASSERT_EQ(::symlink(victim.c_str(), own.c_str()), 0);
    EXPECT_TRUE(save(own, "root's new text"));
    EXPECT_EQ(read_file(victim), "root's new text");
}

TEST(SharedFolder, ARecoveryFolderOthersMayWriteInIsNotUsed) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    RecoveryRecord forged;
    forged.path = folder.root.path("forged-target.txt");
    forged.text = "the attacker's text";
    // The first two folders belong to root but let others write in them; the third is closed to
    // others but belongs to the other user. Either is reason enough to refuse.
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    } cases[] = {{"open-to-all", 0777, 0}, {"group-writes", 0770, 0}, {"theirs", 0700, kOtherUser}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string state = folder.root.path(c.name);
        fs::create_directory(state);
        ::chmod(state.c_str(), c.mode);
        ::chown(state.c_str(), c.owner, c.owner);
        // Writing a recovery does not itself check the folder, so a complete one lies ready beside
        // a lock that nobody holds. Only the check of the folder keeps it from being adopted.
        ASSERT_TRUE(write_recovery_file(state + "/editor-1-1.recovery", forged));
        write_file(state + "/editor-1-1.lock", "");
        EXPECT_FALSE(make_private_recovery_folder(state));
        RecoverySession session;
        EXPECT_FALSE(start_recovery_session(session, state));
        EXPECT_FALSE(adopt_ended_session(session, state)) << "nothing is read there";
        // A refused session has taken no lock, so its descriptor keeps the value that stands for
        // none.
        EXPECT_EQ(session.lock_descriptor, -1);
    }
    // Neither state nor kivo exists yet, so the call has to make both, the inner one open to its
    // owner alone.
    std::string fresh = folder.root.path("state/kivo");
    EXPECT_TRUE(make_private_recovery_folder(fresh));
    struct stat made {};
    ::stat(fresh.c_str(), &made);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST(SharedFolder, InTheRecoveryFolderNoLinkIsFollowedAndNoRecoveryOfAnothersIsRead) {
    SharedFolder folder;
    NEED_SHARED_FOLDER(folder);
    std::string state = folder.root.path("state");
    ASSERT_TRUE(make_private_recovery_folder(state));
    RecoveryRecord forged;
    forged.path = folder.root.path("forged-target.txt");
    forged.text = "the attacker's text";
    // Theirs: a recovery another user owns, and a link to a recovery elsewhere.
    std::string elsewhere = folder.path("elsewhere.recovery");
    // The file behind the link is a valid recovery that root itself wrote, so the link is the one
    // thing wrong with editor-2-2.
    ASSERT_TRUE(write_recovery_file(elsewhere, forged));
    write_file(state + "/editor-1-1.lock", "");
    ASSERT_TRUE(write_recovery_file(state + "/editor-1-1.recovery", forged));
    // Root writes this recovery and then gives it away, so its contents are in order and its owner
    // alone can rule it out.
    ASSERT_EQ(::chown((state + "/editor-1-1.recovery").c_str(), kOtherUser, kOtherUser), 0);
    write_file(state + "/editor-2-2.lock", "");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (state + "/editor-2-2.recovery").c_str()), 0);
    EXPECT_FALSE(read_recovery_file(state + "/editor-1-1.recovery"));
    EXPECT_FALSE(read_recovery_file(state + "/editor-2-2.recovery"));
    RecoverySession session;
    // Nobody holds either lock, so both sessions look ended, and adoption has to turn down each
    // recovery for itself.
    EXPECT_FALSE(adopt_ended_session(session, state));

    // A link at a name the writer might use does not take the unsaved text anywhere.
    std::string victim = folder.root.write("victim3", "root's own file");
    ASSERT_TRUE(start_recovery_session(session, state));
    // If the write went through one of these fixed names and followed the link, the unsaved text
    // would land in victim3.
    for (std::string name : {session.recovery_file + ".new", session.recovery_file + ".partial"}) {
        ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    }
    RecoveryRecord typed;
    typed.text = "root's unsaved text";
    ASSERT_TRUE(write_recovery_file(session.recovery_file, typed));
    EXPECT_EQ(read_file(victim), "root's own file");
    EXPECT_EQ(read_recovery_file(session.recovery_file)->text, "root's unsaved text");
    end_recovery_session(session);
}
