// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace pelloran {

// main() of pelloran-demo: the program's window over a sample service at a person's pace,
// until the window is closed. Its command line is read as the program's is
// (startup/command_line.h): --help, which names the sample accounts, and --version answer
// (status 0), Qt's options are let through and anything else is refused (status 2); a start-up
// failure is reported (status 1).
int startDemo(int argc, char** argv);

}  // namespace pelloran
