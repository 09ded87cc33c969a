// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <filesystem>

#include "launcher/program_run.h"

namespace pelloran::launcher {

// The program ends with status 1 only when its start-up failed (a file it reads at start-up is
// wrong), before any window was shown; once its window has been up it ends with 0.
inline constexpr int kStartUpFailed = 1;

// What the user is told when the program stopped at start-up, in the folder it ran in: its
// report as it wrote it on standard error (its "Pelloran failure: " lines; the last lines it
// wrote when there are none), then what to do about the file the report names.
QString startUpFailureHelp(const ProgramEnd& end, const std::filesystem::path& folder);

}  // namespace pelloran::launcher
