// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <filesystem>

namespace pelloran::launcher {

// Where one start of the launcher takes its files from and where it runs the program.
struct Places {
    std::filesystem::path folder;   // the user's folder: the program's working directory
    std::filesystem::path banner;   // the shared banner picture, copied in when the folder has none
    std::filesystem::path program;  // the program to run in the folder
};

// "Pelloran" in the user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents): a folder the
// user can see and open, since auth.txt has to be put there by hand and the output files land
// there too.
std::filesystem::path userFolder();

// A path as the user reads it in a box: its bytes in the file system's encoding.
QString shown(const std::filesystem::path& path);

}  // namespace pelloran::launcher
