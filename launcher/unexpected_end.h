// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

#include "launcher/program_run.h"

namespace pelloran::launcher {

// How the program ended, in plain words: "signal 9: killed", "exit status 3".
QString endInWords(const ProgramEnd& end);

// What the user is told when the program ended in any other way than the two it ends with
// itself (0 once its window was closed, 1 when start-up failed): that it stopped unexpectedly
// and how, the last lines it wrote on standard error, and where to report it.
QString unexpectedEndHelp(const ProgramEnd& end);

}  // namespace pelloran::launcher
