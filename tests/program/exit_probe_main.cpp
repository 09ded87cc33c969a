// SPDX-License-Identifier: Apache-2.0
// The program as it starts from its command line, with one line on what Qt made of it ("qt
// platform=… style=… session=… direction=…"), then three heartbeat workers started and the main
// window closed, as a user would, once each worker has written its first line and a burst of
// kBurst lines has been queued right behind them. Run by the start-up and launcher tests.

#include <QApplication>
#include <QStyle>
#include <atomic>
#include <string>
#include <thread>

#include "app/threader.h"
#include "gui/gui_queue.h"
#include "program/program.h"
#include "textio/console.h"

namespace {

std::string whatQtTook() {
    const QString session = qApp->isSessionRestored() ? qApp->sessionId() : QStringLiteral("-");
    return ("qt platform=" + QGuiApplication::platformName() +
            " style=" + QApplication::style()->name() + " session=" + session +
            " direction=" + (QGuiApplication::isRightToLeft() ? "rtl" : "ltr"))
        .toStdString();
}

void closeOnceTheWorkersRan(pelloran::Program& program) {
    textio::consoleLine(whatQtTook());
    pelloran::MainWindow* window = &program.window();
    static std::atomic<int> heartbeats{0};
    textio::setConsoleTap([window](textio::Channel, std::string_view line) {
        if (line.rfind("Current Thread: ", 0) == 0 && ++heartbeats == 3) {
            // Not from the tap itself, which runs under the console's lock.
            std::thread([window] {
                for (int i = 0; i < 20000; ++i) {
                    textio::consoleLine("burst " + std::to_string(i));
                }
                gui::postToGui([window] { window->close(); });
            }).detach();
        }
    });
    for (int i = 0; i < 3; ++i) {
        [[maybe_unused]] const pelloran::Threader worker;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return pelloran::startPelloran(argc, argv, closeOnceTheWorkersRan);
}
