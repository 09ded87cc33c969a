// SPDX-License-Identifier: Apache-2.0
// The program's start-up up to the moment its main window is first exposed; then it writes
// "shown <peak resident KiB>" and ends. Run by the start-up benchmark and bench/app/bad_inputs.sh.

#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/main/program.h"
#include "tests/support/peak_memory.h"
#include "textio/console.h"

namespace {

class ExposeWatch : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            std::printf("shown %ld\n", pelloran::test::peakResidentKiB());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // A start-up failure ends the probe as it ends the program: reported, status 1.
    std::optional<pelloran::Program> program;
    if (!textio::runReported([&] { program.emplace(argc, argv); })) {
        return 1;
    }
    ExposeWatch watch;
    program->window().windowHandle()->installEventFilter(&watch);
    program->runUntilClosed();
}
