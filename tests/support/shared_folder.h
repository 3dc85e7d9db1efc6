#pragma once
// A folder shared with another user as /tmp is, on a machine whose kernel does not protect
// links and files in sticky folders: the folder is sticky and owned by "nobody", so that the
// kernel's own rules (which trust the folder's owner) let everything through. Only root can
// set it up; the tests skip without it.

#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

constexpr unsigned kOtherUser = 65534;  // "nobody"

struct SharedFolder {
    SharedFolder();
    bool ready = false;  // false when not run as root
    TempFolder root;     // root's own files sit here beside the shared folder
    std::string shared;  // root/shared, mode 1777, owned by the other user
    std::string path(const std::string& name) const { return shared + "/" + name; }
};

// Runs what the other user does in a child process with that user's ids; true when it ran and
// returned true.
bool as_other_user(const std::function<bool()>& deed);
