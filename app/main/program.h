// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <memory>

#include "app/main/main_window.h"
#include "app/seams.h"
#include "gui/application.h"
#include "twitter/auth.h"

namespace pelloran {

// What a composition root hands the window: the credentials that `auth` is built from, the seams
// in use (where the service is, the save dialog) and the main window's title.
struct ProgramParts {
    twitter::Auth credentials;
    Seams seams = Seams::real();
    QString title = QStringLiteral("Pelloran");
};

// The program's own parts: the credentials in "auth.txt" in the working directory, read now
// (a failure throws, naming it), the service's own addresses and the title "Pelloran".
ProgramParts pelloranParts();

// Start-up once the application exists: builds `auth` once from parts.credentials, sets the
// counters to 0, puts parts.seams in use, then builds the main window with `banner`, titled
// parts.title. Throws when the banner cannot be used.
std::unique_ptr<MainWindow> buildProgramWindow(ProgramParts parts, const QString& banner);

// The program from start to end, in the working directory, with "logo.jpg" as its banner: the
// parts are read or handed over first, then the window is built and shown. Any failure on the
// way throws (naming it), and no window is left open.
class Program {
  public:
    // The program itself: pelloranParts().
    Program(int& argc, char** argv);
    // Another composition root's program (pelloran-demo's): the same window over `parts`.
    Program(int& argc, char** argv, ProgramParts parts);

    MainWindow& window() const { return *window_; }

    // Runs the event loop until the main window is closed, then ends the process at once.
    [[noreturn]] void runUntilClosed();

  private:
    std::unique_ptr<gui::Application> app_;
    std::unique_ptr<MainWindow> window_;
};

// main(): the whole program. Returns at once after --help or --version (status 0) or any other
// argument (refused, status 2), and otherwise only on a start-up failure (reported, status 1).
int startPelloran(int argc, char** argv);

}  // namespace pelloran
