// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>

#include "gui/application.h"
#include "program/main_window.h"

namespace pelloran {

struct ProgramParts;  // program_parts.h

// The program from start to end, in the working directory, with "logo.jpg" as its banner: the
// parts are read or handed over first, then the window is built and shown. The application
// takes Qt's options from argc and argv. Any failure on the way throws (naming it), and no window
// is left open.
class Program {
  public:
    // The program itself: pelloranParts() (program_parts.h).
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
// argument but Qt's options (refused, status 2), and otherwise only on a start-up failure
// (reported, status 1). `shown`, when given, runs once the window is shown, before the event loop:
// the seam through which test probes drive the program as it starts.
int startPelloran(int argc, char** argv, const std::function<void(Program&)>& shown = {});

}  // namespace pelloran
