// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "startup/command_line.h"

namespace pelloran {

// What the program does with its arguments (those after its name), by the rule of
// startup/command_line.h: the exit status it ends with at once, or nothing when it starts (no
// arguments but Qt's options, which QApplication then takes).
std::optional<int> answerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);

// The text of --help before the line of Qt's options; the manual page says the same.
const char* helpText();

}  // namespace pelloran
