// SPDX-License-Identifier: Apache-2.0
// The baseline for the start-up figures: a bare Qt window of the program's size, with nothing
// in it, up to the moment it is first exposed; then it writes "shown <peak resident KiB>" and
// ends, as the program's start-up probe does.

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "expose_watch.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(700, 650);
    window.show();
    bench::ExposeWatch watch;
    window.windowHandle()->installEventFilter(&watch);
    return QApplication::exec();
}
