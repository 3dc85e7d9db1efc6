/*
 * Forks a child to run a check without root's rights and carries the answer back in its exit
 * status.
 */
#include "tests/support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

std::optional<bool> as_unprivileged(const std::function<bool()>& check) {
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once setuid has dropped root, setgid would be refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
}
