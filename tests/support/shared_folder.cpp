/*
 * Sets up a sticky folder owned by another user and runs deeds under that user's ids.
 */
#include "tests/support/shared_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/unprivileged.h"

SharedFolder::SharedFolder() {
    if (::geteuid() != 0) {
        return;
    }
    shared = root.path("shared");
    ready = ::mkdir(shared.c_str(), 0700) == 0 &&
            ::chown(shared.c_str(), kOtherUser, kOtherUser) == 0 &&
            ::chmod(shared.c_str(), 01777) == 0;
}

bool as_other_user(const std::function<bool()>& deed) {
    // A child that could not run counts as false, just like a deed that failed.
    return as_unprivileged(deed).value_or(false);
}
