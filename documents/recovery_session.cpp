/*
 * Ties each editor to a lock file and a recovery file that share one name up to the suffix, and
 * uses flock to tell a running editor from an ended one. Starting creates and locks a new lock
 * file; adopting scans for locks that can be taken and hands the newest readable recovery to the
 * caller. Both check the folder first. Ownership lies in the open descriptor, so a session is
 * given up by closing it, with or without deleting the files.
 */
#include "documents/recovery_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "documents/file_io.h"

namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kRecoverySuffix = ".recovery";

// lock_file must end in kLockSuffix, since that many characters are cut unchecked:
// "editor-42-7.lock" gives "editor-42-7.recovery".
std::string session_file(const std::string& lock_file, std::string_view suffix) {
    return lock_file.substr(0, lock_file.size() - kLockSuffix.size()) + std::string(suffix);
}

// The lock, when nobody holds it and the file is still the one named: another editor may
// have removed it between our open and our lock.
int lock_if_ended(const std::string& lock_file) {
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat held {
    }, named{};
    // flock conflicts between separate opens even within one process, so a session of our own is
    // passed over too. Inode and device must match what the name shows now, or we would hold the
    // lock of a file already removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || ::lstat(lock_file.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> lock_files_in(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().string();
        if (name.size() > kLockSuffix.size() && name.ends_with(kLockSuffix)) {
            found.push_back(name);
        }
    }
    return found;
}

struct Candidate {
    RecoveryRecord record;
    std::string lock_file;
    int lock_descriptor = -1;
    std::filesystem::file_time_type written;
};

}  // namespace

std::string default_recovery_folder() {
    return xdg_base_folder("XDG_STATE_HOME", ".local/state") + "/kivo";
}

bool make_private_recovery_folder(const std::string& folder) {
    std::error_code error;
    // Only the parents are made here, with the usual permissions. The folder itself gets 0700 from
    // mkdir, whose failure is ignored because an existing folder is normal and the check below
    // decides.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
    ::mkdir(folder.c_str(), 0700);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    // Mode 0755 passes; 0775 does not, as its group write bit is set.
    bool own = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
               (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return own;
}

bool start_recovery_session(RecoverySession& session, const std::string& folder) {
    if (!make_private_recovery_folder(folder)) {
        return false;
    }
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string lock_file = folder + "/editor-" + std::to_string(::getpid()) + "-" +
                                std::to_string(stamp + attempt) + std::string(kLockSuffix);
        int fd =
            ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            ::unlink(lock_file.c_str());
            return false;
        }
        session = {lock_file, session_file(lock_file, kRecoverySuffix), fd};
        return true;
    }
    return false;
}

std::optional<RecoveryRecord> adopt_ended_session(RecoverySession& session,
                                                  const std::string& folder) {
    if (!make_private_recovery_folder(folder)) {
        return std::nullopt;
    }
    std::optional<Candidate> newest;
    for (const std::string& lock_file : lock_files_in(folder)) {
        int fd = lock_if_ended(lock_file);
        if (fd < 0) {
            continue;
        }
        std::string recovery_file = session_file(lock_file, kRecoverySuffix);
        std::error_code error;
        remove_abandoned_temporaries(recovery_file);
        if (!std::filesystem::exists(std::filesystem::symlink_status(recovery_file, error))) {
            ::unlink(lock_file.c_str());
            ::close(fd);
            continue;
        }
        std::optional<RecoveryRecord> record = read_recovery_file(recovery_file);
        auto written = std::filesystem::last_write_time(recovery_file, error);
        // On equal times the one found first stays. A session passed over only loses our lock; its
        // files remain for a later start.
        if (!record || (newest && written <= newest->written)) {
            ::close(fd);  // an unreadable recovery stays for the user to look at
            continue;
        }
        if (newest) {
            ::close(newest->lock_descriptor);
        }
        newest = Candidate{std::move(*record), lock_file, fd, written};
    }
    if (!newest) {
        return std::nullopt;
    }
    // The descriptor stays open and passes to session, which must hold no lock of its own by now:
    // the old number is overwritten, not closed.
    session = {newest->lock_file, session_file(newest->lock_file, kRecoverySuffix),
               newest->lock_descriptor};
    return std::move(newest->record);
}

// The recovery goes before the lock file because adoption searches by lock files: a recovery left
// without one would not be found. The lock is released last, so that nobody adopts the session
// midway.
void end_recovery_session(RecoverySession& session) {
    if (session.lock_descriptor < 0) {
        return;
    }
    ::unlink(session.recovery_file.c_str());
    ::unlink(session.lock_file.c_str());
    ::close(session.lock_descriptor);
    session = RecoverySession{};
}

void leave_recovery_session(RecoverySession& session) {
    if (session.lock_descriptor >= 0) {
        ::close(session.lock_descriptor);
    }
    session = RecoverySession{};
}
