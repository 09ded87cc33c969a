// SPDX-License-Identifier: Apache-2.0
#include "app/main/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/main/command_line.h"
#include "app/state.h"
#include "startup/keys.h"
#include "textio/console.h"
#include "twitter/auth.h"

namespace pelloran {
namespace {

void buildAuth(const keys& credentials) {
    auth = std::make_shared<const twitter::Auth>(
        twitter::Auth(credentials.consumer_key, credentials.consumer_secret)
            .withAccessToken(credentials.access_token, credentials.access_secret));
}

void zeroCounters() {
    tweet_count = 0;
    sentimentPos = 0;
    sentimentNeu = 0;
    sentimentNeg = 0;
}

}  // namespace

Program::Program(int& argc, char** argv) {
    buildAuth(keys("auth.txt"));
    zeroCounters();
    app_ = std::make_unique<gui::Application>(argc, argv);
    window_ = std::make_unique<MainWindow>(QStringLiteral("logo.jpg"));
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
