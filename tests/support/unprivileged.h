#pragma once
// Runs a check in a child process that, when the tests run as root, first becomes "nobody",
// for whom permission bits are not waived.

#include <functional>
#include <optional>

// The check's answer; nothing when the child could not be run so.
std::optional<bool> as_unprivileged(const std::function<bool()>& check);
