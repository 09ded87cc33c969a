// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace pelloran {

// main() of pelloran-demo: the program's window over a sample service at a person's pace,
// until the window is closed. It takes no options: an argument is refused (status 2); a
// start-up failure is reported (status 1).
int startDemo(int argc, char** argv);

}  // namespace pelloran
