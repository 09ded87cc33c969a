// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pelloran::launcher {

// How a run of the program ended.
struct ProgramEnd {
    int status = 0;          // its exit status, or 128 + the signal that ended it
    bool signalled = false;  // ended by a signal
    int signal = 0;          // the signal that ended it
    // The end of what it wrote on standard error (the last kKeptErrorBytes), kept for the user;
    // all of it went on to the launcher's standard error as it came. Its report of what went
    // wrong, if any, is what it wrote last.
    std::string err;
    bool errCut = false;  // more came before what err holds: its first line may be cut
};

inline constexpr std::size_t kKeptErrorBytes = std::size_t{64} * 1024;

// Runs `program` with `arguments` in the current directory, with the launcher's environment,
// standard input and output. Its standard error comes through a pipe that this copies on to the
// launcher's own as it arrives (so a terminal or the session's log sees all of it, in time),
// keeping the end of it. Returns when the program has ended. Throws std::system_error when the
// program cannot be run.
ProgramEnd runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments = {});

}  // namespace pelloran::launcher
