#pragma once
// What the editor holds to keep unsaved text (shell/unsaved_text.h).

#include <chrono>
#include <optional>

#include "documents/recovery_session.h"
#include "documents/recovery_writer.h"

struct UnsavedTextKeeping {
    bool on = false;
    RecoverySession session;
    // An ended editor's unsaved text, held back while the window shows the file the user named,
    // until "Възстанови незаписания текст" brings it; none: no session.
    RecoverySession waiting;
    RecoveryWriter writer;
    bool mark_shown = false;
    bool recovery_kept = false;  // a recovery of the present text may be on disk
    bool trouble_shown = false;  // the status line says the recovery cannot be written
    // The first edit the recovery lacks.
    std::optional<std::chrono::steady_clock::time_point> unsaved_since;
};
