// SPDX-License-Identifier: Apache-2.0
// The baseline for the start-up figures: a bare Qt window of the program's size, with nothing
// in it, up to the moment it is first exposed; then it writes "shown <peak resident KiB>" and
// ends, as the program's start-up probe does.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "tests/support/peak_memory.h"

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
    QApplication app(argc, argv);
    QWidget window;
    window.resize(700, 650);
    window.show();
    ExposeWatch watch;
    window.windowHandle()->installEventFilter(&watch);
    return QApplication::exec();
}
