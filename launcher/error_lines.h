// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

#include "launcher/program_run.h"

namespace pelloran::launcher {

// The most lines of the program's standard error that a box shows, and the most characters of
// each: the last of them, where its report is, in a box that still fits on a screen.
inline constexpr int kShownErrorLines = 15;
inline constexpr int kShownLineLength = 300;

// The last kShownErrorLines non-empty lines that the program wrote on standard error, each cut
// to kShownLineLength characters, joined by line breaks; empty when it wrote none.
QString lastErrorLines(const ProgramEnd& end);

}  // namespace pelloran::launcher
