// SPDX-License-Identifier: Apache-2.0
// The launcher as installed, except for where the banner and the program are:
// pelloran_launcher_probe <banner> <program>. The folder is the real choice, from HOME and XDG.

#include "launcher/launcher.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    return pelloran::launcher::Launcher({pelloran::launcher::userFolder(), argv[1], argv[2]})
        .start();
}
