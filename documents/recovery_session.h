#pragma once
// Which recovery file belongs to which editor. Every running editor holds a lock on a file of
// its own session in the recovery folder for as long as it runs; the system drops the lock
// when the process ends in any way. A recovery whose lock can be taken was therefore left by
// an editor that no longer runs, and whoever takes the lock owns that recovery from then on,
// so two editors never restore the same text.

#include <optional>
#include <string>

#include "documents/recovery_file.h"

// $XDG_STATE_HOME/kivo when XDG_STATE_HOME is an absolute path, else ~/.local/state/kivo.
std::string default_recovery_folder();

struct RecoverySession {
    std::string lock_file;      // "<session>.lock", locked while the session is ours
    std::string recovery_file;  // "<session>.recovery"
    int lock_descriptor = -1;
};

// Creates the folder when needed (readable by the user alone); true when it is the user's own
// and neither group nor others may write in it. Nothing else shares the recovery folder: a
// file someone else could put there would be shown as unsaved text and saved where it says.
bool make_private_recovery_folder(const std::string& folder);

// Creates the folder when needed and a new session of this process in it; false when the
// folder cannot be used or is not private as above.
bool start_recovery_session(RecoverySession& session, const std::string& folder);

// Takes over the newest session in folder whose editor has ended and whose recovery can be
// read, and returns its record; nothing (and session untouched) when there is none or the
// folder is not private. Every file there is opened without following links. Ended
// sessions that left no recovery are removed on the way.
std::optional<RecoveryRecord> adopt_ended_session(RecoverySession& session,
                                                  const std::string& folder);

// Removes the session's files and gives up its lock.
void end_recovery_session(RecoverySession& session);
// Gives up the lock and keeps the files, as the end of the process would: the recovery is
// there for the next start.
void leave_recovery_session(RecoverySession& session);
