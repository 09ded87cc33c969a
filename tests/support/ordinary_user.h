// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace pelloran::test {

// The user that a test runs work as when it needs a user's rights rather than root's (which let
// it write anything): as root, "nobody"; anyone else, themselves.
struct OrdinaryUser {
    uid_t uid;
    gid_t gid;
};

OrdinaryUser ordinaryUser();

// What a child process said that ran work as the ordinary user.
struct AsOrdinaryUser {
    bool asUser = false;  // false: the child could not become that user (then `said` says why)
    std::string said;     // what the work returned
};

// Runs `work` in a child process of its own, as ordinaryUser(), and hands back what it returned.
AsOrdinaryUser runAsOrdinaryUser(const std::function<std::string()>& work);

}  // namespace pelloran::test
