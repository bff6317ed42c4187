// Checks that need a user whose file permissions apply: root may read and write anything, so
// such a check runs in a child that has given up root.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace kelv::io::testing {

inline constexpr uid_t kNobody = 65534;

// fork(); the child, when it runs as root, first becomes `user` (its group too) and ends with
// status 99 where it cannot. The child's pid in the parent, 0 in the child, -1 on failure.
inline pid_t ForkWithoutRoot(uid_t user = kNobody) {
    const pid_t child = ::fork();
    if (child == 0 && ::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(99);
    return child;
}

// The exit status of `check` run in such a child; -1 when the child did not exit.
inline int ExitStatusWithoutRoot(const std::function<int()>& check) {
    const pid_t child = ForkWithoutRoot();
    if (child < 0) return -1;
    if (child == 0) ::_exit(check());
    int raw = 0;
    if (::waitpid(child, &raw, 0) != child) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace kelv::io::testing
