// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

#include "launcher/places.h"

namespace pelloran::launcher {

// The launcher's main(), by the rule that the program follows too (startup/command_line.h):
// "--help" and "--version" answer on standard output with status 0, and what is neither they nor
// Qt's options is refused with status 2, before anything else and without a display. Otherwise
// the launcher starts with the places that `places` gives and passes Qt's options on to the
// program; returns what Launcher::start returns.
int startLauncher(int argc, char** argv, const std::function<Places()>& places);

// The text of --help before the line of Qt's options; the manual page says the same.
const char* launcherHelpText();

}  // namespace pelloran::launcher
