// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pelloran::test {

struct ChildResult {
    bool finished = false;  // false: still running at the time limit (then killed)
    int status = -1;        // exit status when it exited normally
    bool signalled = false;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` (none unless given) in `workingDir`, on Qt's offscreen
// platform, and collects its standard output and error until it ends or `limit` passes.
// `environment` changes the child's environment after that: "NAME=value" sets a variable,
// "NAME" removes it.
ChildResult runChild(const std::filesystem::path& program, const std::filesystem::path& workingDir,
                     std::chrono::milliseconds limit, std::vector<std::string> arguments = {},
                     const std::vector<std::string>& environment = {});

}  // namespace pelloran::test
