// SPDX-License-Identifier: Apache-2.0
#include "demo/start_demo.h"

#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_parts.h"
#include "demo/sample/sample_accounts.h"
#include "demo/sample/sample_service.h"
#include "program/program.h"
#include "program/program_parts.h"
#include "startup/command_line.h"
#include "textio/console.h"

namespace pelloran {
namespace {

// What --help says, the sample accounts among it.
std::string demoHelp() {
    std::string help =
        "Usage: pelloran-demo [--help | --version] [Qt's options]\n"
        "\n"
        "pelloran-demo is Pelloran's window, pages and jobs over a sample service\n"
        "that runs inside it on 127.0.0.1 and writes posts of its own: it needs no\n"
        "keys and reaches no service. It works in the current directory, which must\n"
        "hold logo.jpg (the banner); it reads no auth.txt. Tweet Stream takes any\n"
        "@username or #hashtag; Get User Tweets knows these sample accounts:\n";
    for (const sample::SampleAccount& a : sample::sampleAccounts()) {
        help += "  " + a.account.who.username + ": " + a.about + "\n";
    }
    help += "  " + std::string(sample::kNoSuchAccount) +
            ": no such account\n"
            "\n"
            "  --help     print this text and exit\n"
            "  --version  print the version and exit\n"
            "\n";
    return help;
}

}  // namespace

int startDemo(int argc, char** argv) {
    const std::string help = demoHelp();
    if (const std::optional<int> status =
            answerCommandLine({"pelloran-demo", PELLORAN_VERSION, help},
                              std::vector<std::string>(argv + std::min(argc, 1), argv + argc),
                              std::cout, std::cerr)) {
        return *status;
    }
    textio::runReported([&] {
        // Each start writes other posts.
        const sample::SampleService service(sample::Pace::human(std::random_device{}()));
        textio::consoleErrorLine(demoLine(service));
        Program program(argc, argv, demoParts(service));
        showSampleAccounts(program.window());
        program.runUntilClosed();
    });
    textio::flushConsole();
    return 1;  // runUntilClosed never returns: start-up failed
}

}  // namespace pelloran
