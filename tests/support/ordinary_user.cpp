// SPDX-License-Identifier: Apache-2.0
#include "tests/support/ordinary_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "textio/unique_fd.h"
#include "textio/write_all.h"

namespace pelloran::test {

OrdinaryUser ordinaryUser() {
    if (::geteuid() != 0) {
        return {::geteuid(), ::getegid()};
    }
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? OrdinaryUser{nobody->pw_uid, nobody->pw_gid}
                             : OrdinaryUser{65534, 65534};
}

AsOrdinaryUser runAsOrdinaryUser(const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {false, std::string("no pipe: ") + std::strerror(errno)};
    }
    textio::UniqueFd readEnd(fds[0]);
    textio::UniqueFd writeEnd(fds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The first byte says whether the child became the user: 'U', or 'D' and why not.
        readEnd = textio::UniqueFd();
        std::string said;
        const OrdinaryUser user = ordinaryUser();
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)) {
            said = std::string("D") + "cannot become user " + std::to_string(user.uid) + ": " +
                   std::strerror(errno);
        } else {
            said.push_back('U');
            try {
                said += work();
            } catch (const std::exception& e) {
                said.append("the work failed: ").append(e.what());
            }
        }
        std::size_t written = 0;
        textio::writeFully(writeEnd.get(), said, written);
        ::_exit(0);
    }
    writeEnd = textio::UniqueFd();
    if (pid < 0) {
        return {false, std::string("no child: ") + std::strerror(errno)};
    }
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            said.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (said.empty()) {
        return {false, "the child said nothing"};
    }
    return {said[0] == 'U', said.substr(1)};
}

}  // namespace pelloran::test
