// The program's own start-up and ending, with three heartbeat workers started and the main
// window closed, as a user would, once each worker has written its first line. Run by the
// start-up tests.

#include <atomic>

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
            pelloran::postToGui([window] { window->close(); });
        }
    });
    for (int i = 0; i < 3; ++i) {
        [[maybe_unused]] const pelloran::Threader worker;
    }
    program.runUntilClosed();
}
