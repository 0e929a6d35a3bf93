#pragma once
// Runs a check as an unprivileged user, in a child process: a file of mode 000 is unreadable
// only to someone who is not root, and tests often run as root. As root the child becomes
// "nobody", and dir (which the child works in) is handed over to it first; as anyone else the
// child runs as that user. The child's result is its exit status: 0 for a pass, anything else
// says what failed, 77 that no unprivileged user could be had here (the caller skips).
#include <functional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sr::test {

inline int asUnprivileged(const std::string& dir, const std::function<int()>& body) {
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::getuid() == 0) {
        if (!nobody || ::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return 77;
    }
    const pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(77);
        if (::geteuid() == 0) ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace sr::test
