// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "launcher/places.h"

namespace pelloran::launcher {

// One start from the application menu. The program reads "auth.txt" and "logo.jpg" from its
// working directory and nothing else, so the launcher gives it a folder of the user's that has
// them: it creates the folder when it is missing and copies the shared banner in when the folder
// has no "logo.jpg". It never replaces or changes a file that is there. Without "auth.txt" it
// tells the user (message box and standard error) where the file goes and what its four lines
// are, instead of starting a program that would stop at once with no window. The program gets
// the launcher's Qt options (`qtOptions`). When it stops at start-up all the same (a file there
// is wrong), the launcher shows its report in a warning box with what to do; the report has gone
// on to standard error as the program wrote it. When it ends in any other way than by its window
// being closed (a signal, an exit status other than 0 and 1), a box says so, with the last lines
// it wrote on standard error and where to report it.
class Launcher {
  public:
    explicit Launcher(Places places, std::vector<std::string> qtOptions = {});

    // Prepares the folder, then runs the program there until it ends. Returns the program's
    // exit status (128 + the signal that ended it), or 1 when it did not start the program,
    // after telling the user why.
    int start();

  private:
    // Creates the folder and puts the banner in; returns whether "auth.txt" is there.
    bool prepareFolder() const;
    int runInFolder() const;

    Places places_;
    std::vector<std::string> qtOptions_;
};

// What the user is told when the folder has no "auth.txt".
QString credentialsHelp(const std::filesystem::path& folder);

}  // namespace pelloran::launcher
