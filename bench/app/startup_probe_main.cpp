// SPDX-License-Identifier: Apache-2.0
// The program's start-up up to the moment its main window is first exposed; then it writes
// "shown <peak resident KiB>" and ends. A start-up that fails ends as the program's does, after
// "refused <peak resident KiB>". Run by the start-up benchmark and bench/app/bad_inputs.sh.

#include <QWindow>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "expose_watch.h"
#include "program/program.h"
#include "tests/support/peak_memory.h"
#include "textio/console.h"

int main(int argc, char** argv) {
    // A start-up failure ends the probe as it ends the program: reported, status 1.
    std::optional<pelloran::Program> program;
    if (!textio::runReported([&] { program.emplace(argc, argv); })) {
        std::printf("refused %ld\n", pelloran::test::peakResidentKiB());
        return 1;
    }
    bench::ExposeWatch watch;
    program->window().windowHandle()->installEventFilter(&watch);
    program->runUntilClosed();
}
