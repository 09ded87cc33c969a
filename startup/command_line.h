// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pelloran {

// Our programs take no options of their own but "--help" and "--version". Qt's own options
// belong to the toolkit: QApplication takes them from the command line it is given, so they are
// let through here, and only what remains is refused, before anything else happens.
inline constexpr int kUsageRefused = 2;

// A program's answers: its name as it names itself in messages, its version, and its --help text
// (which ends with a line break; the line of Qt's options follows it).
struct CommandLineAnswers {
    std::string_view program;
    std::string_view version;
    std::string_view help;
};

// What the program does with its arguments (those after its name): the exit status it ends with
// at once, or nothing when it is to start (no arguments but Qt's options). "--help" prints the
// help and then the line of Qt's options, "--version" the program's name and version, each on
// standard output, status 0; each must be the only argument but Qt's options. Any other argument,
// or a Qt option that takes a value given last without one, is refused with a line on standard
// error and status kUsageRefused.
std::optional<int> answerCommandLine(const CommandLineAnswers& answers,
                                     const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

// Qt's options among the arguments, each with its value, in the order given, but for those named
// in `leavingOut` (as "-session", whichever number of dashes they were given with).
std::vector<std::string> qtOptionsIn(const std::vector<std::string>& arguments,
                                     const std::vector<std::string_view>& leavingOut = {});

// The options that Qt takes, on one line for --help.
std::string qtOptionsLine();

}  // namespace pelloran
