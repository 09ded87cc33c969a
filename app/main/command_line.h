// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pelloran {

// The program takes no options but these two: "--help" prints what it is and does, "--version"
// its version, each on standard output, and the program ends with status 0. Any other argument
// is refused with a line on standard error and status 2, before anything else happens.
inline constexpr int kUsageRefused = 2;

// What the program does with its arguments (those after its name): the exit status it ends
// with at once, or nothing when there are none and it starts.
std::optional<int> answerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

// The text of --help, which the manual page repeats.
const char* helpText();

}  // namespace pelloran
