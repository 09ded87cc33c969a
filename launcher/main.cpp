// SPDX-License-Identifier: Apache-2.0
// pelloran-launcher: what the application menu starts. It prepares the user's Pelloran folder
// and runs the program there (launcher/launcher.h). It has no options of its own but --help and
// --version; Qt's it passes on to the program.

#include <filesystem>

#include "launcher/command_line.h"

namespace {

namespace fs = std::filesystem;

// The installed tree, found from the launcher's own place so that any install prefix works,
// a staging folder too: the program is installed beside it, the banner in the shared data.
pelloran::launcher::Places installedPlaces() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    return {pelloran::launcher::userFolder(),
            (bin / PELLORAN_DATA_FROM_BIN / "logo.jpg").lexically_normal(),
            bin / PELLORAN_PROGRAM_NAME};
}

}  // namespace

int main(int argc, char** argv) {
    return pelloran::launcher::startLauncher(argc, argv, installedPlaces);
}
