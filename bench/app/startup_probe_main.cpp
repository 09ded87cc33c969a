// The program's start-up up to the moment its main window is first exposed; then it writes
// "shown <peak resident KiB>" and ends. Run by the start-up benchmark.

#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/main/program.h"

namespace {

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class ExposeWatch : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            std::printf("shown %ld\n", peakResidentKiB());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    pelloran::Program program(argc, argv);
    ExposeWatch watch;
    program.window().windowHandle()->installEventFilter(&watch);
    program.runUntilClosed();
}
