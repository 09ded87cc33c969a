// SPDX-License-Identifier: Apache-2.0
// The launcher as installed, except for where the banner and the program are:
// pelloran_launcher_probe <banner> <program> [the launcher's own arguments]. The folder is the
// real choice, from HOME and XDG.

#include <vector>

#include "launcher/command_line.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    std::vector<char*> launcherArgv{argv[0]};
    launcherArgv.insert(launcherArgv.end(), argv + 3, argv + argc);
    launcherArgv.push_back(nullptr);
    return pelloran::launcher::startLauncher(
        static_cast<int>(launcherArgv.size() - 1), launcherArgv.data(), [&] {
            return pelloran::launcher::Places{pelloran::launcher::userFolder(), argv[1], argv[2]};
        });
}
