// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

#include "launcher/places.h"

namespace pelloran::launcher {

// One start from the application menu. The program reads "auth.txt" and "logo.jpg" from its
// working directory and nothing else, so the launcher gives it a folder of the user's that has
// them: it creates the folder when it is missing and copies the shared banner in when the folder
// has no "logo.jpg". It never replaces or changes a file that is there. Without "auth.txt" it
// tells the user (message box and standard error) where the file goes and what its four lines
// are, instead of starting a program that would stop at once with no window.
class Launcher {
  public:
    explicit Launcher(Places places);

    // Prepares the folder, then replaces this process with the program started there. Returns
    // only when it did not start the program: 1, after telling the user why.
    int start();

  private:
    // Creates the folder and puts the banner in; returns whether "auth.txt" is there.
    bool prepareFolder() const;
    [[noreturn]] void execProgram() const;

    Places places_;
};

// What the user is told when the folder has no "auth.txt".
QString credentialsHelp(const std::filesystem::path& folder);

}  // namespace pelloran::launcher
