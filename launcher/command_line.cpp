// SPDX-License-Identifier: Apache-2.0
#include "launcher/command_line.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "startup/command_line.h"

namespace pelloran::launcher {

const char* launcherHelpText() {
    return "Usage: pelloran-launcher [--help | --version] [Qt's options]\n"
           "\n"
           "pelloran-launcher is what the application menu starts. It runs pelloran in\n"
           "the folder Pelloran in your documents, which it makes on the first start with\n"
           "a copy of the banner picture, and passes Qt's options on to it. Until that\n"
           "folder holds auth.txt it says where the file goes instead. When Pelloran stops\n"
           "at start-up, or ends in any other way than by its window being closed, it\n"
           "shows what happened in a message box.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n";
}

int startLauncher(int argc, char** argv, const std::function<Places()>& places) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (const std::optional<int> status =
            answerCommandLine({"pelloran-launcher", PELLORAN_VERSION, launcherHelpText()},
                              arguments, std::cout, std::cerr)) {
        return *status;
    }
    return Launcher(places(), arguments).start();
}

}  // namespace pelloran::launcher
