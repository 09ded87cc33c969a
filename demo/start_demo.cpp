// SPDX-License-Identifier: Apache-2.0
#include "demo/start_demo.h"

#include <random>
#include <string>

#include "app/main/program.h"
#include "demo/demo_parts.h"
#include "demo/sample/sample_service.h"
#include "textio/console.h"

namespace pelloran {

int startDemo(int argc, char** argv) {
    if (argc > 1) {
        textio::consoleErrorLine("pelloran-demo: unexpected argument \"" + std::string(argv[1]) +
                                 "\"; pelloran-demo takes no options");
        textio::flushConsole();
        return 2;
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
