// SPDX-License-Identifier: Apache-2.0
// The program's own start-up and ending, with three heartbeat workers started and the main
// window closed, as a user would, once each worker has written its first line and a burst of
// kBurst lines has been queued right behind them. Run by the start-up tests.

#include <atomic>
#include <string>
#include <thread>

#include "app/main/program.h"
#include "app/threader.h"
#include "gui/gui_queue.h"
#include "textio/console.h"

int main(int argc, char** argv) {
    pelloran::Program program(argc, argv);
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
    program.runUntilClosed();
}
