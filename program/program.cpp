// SPDX-License-Identifier: Apache-2.0
#include "program/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "program/command_line.h"
#include "program/program_parts.h"
#include "textio/console.h"

namespace pelloran {

Program::Program(int& argc, char** argv) : Program(argc, argv, pelloranParts()) {}

Program::Program(int& argc, char** argv, ProgramParts parts) {
    app_ = std::make_unique<gui::Application>(argc, argv);
    window_ = buildProgramWindow(std::move(parts), QStringLiteral("logo.jpg"));
    window_->show();
}

void Program::runUntilClosed() {
    const int status = gui::Application::exec();
    // The window is closed, so the program is over. Heartbeat workers never end and an open
    // stream's thread may be inside a network read: ending here, without destructors, is what
    // keeps them from holding the process or racing the teardown of objects they use.
    // The console's lines still waiting are written first: _Exit runs no exit handlers.
    textio::flushConsole();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

int startPelloran(int argc, char** argv, const std::function<void(Program&)>& shown) {
    if (const std::optional<int> status =
            answerCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                              std::cout, std::cerr)) {
        return *status;
    }
    textio::runReported([&] {
        Program program(argc, argv);
        if (shown) {
            shown(program);
        }
        program.runUntilClosed();
    });
    return 1;  // runUntilClosed never returns: start-up failed
}

}  // namespace pelloran
