// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>

namespace pelloran::launcher {

// How a run of the program ended.
struct ProgramEnd {
    int status = 0;          // its exit status, or 128 + the signal that ended it
    bool signalled = false;  // ended by a signal
    // The start of what it wrote on standard error (the first kKeptErrorBytes), kept for the
    // user; all of it went on to the launcher's standard error as it came.
    std::string err;
};

inline constexpr std::size_t kKeptErrorBytes = std::size_t{64} * 1024;

// Runs `program` with no arguments in the current directory, with the launcher's environment,
// standard input and output. Its standard error comes through a pipe that this copies on to the
// launcher's own as it arrives (so a terminal or the session's log sees all of it, in time),
// keeping the start of it. Returns when the program has ended. Throws std::system_error when
// the program cannot be run.
ProgramEnd runProgram(const std::filesystem::path& program);

}  // namespace pelloran::launcher
