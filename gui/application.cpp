// SPDX-License-Identifier: Apache-2.0
#include "gui/application.h"

#include "gui/failure_box.h"
#include "textio/console.h"

namespace gui {
namespace {

// What slipped past the buttons' own reports belongs to no job; the box names the program.
const FailureBoxes& strayFailures() {
    static const FailureBoxes* const boxes = new FailureBoxes(QStringLiteral("Pelloran"));
    return *boxes;
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), guiWakeUp_(std::make_unique<GuiWakeUp>()) {}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    if (auto report =
            textio::runReporting([&] { handled = QApplication::notify(receiver, event); })) {
        // Queued: the failing event may be anywhere, a paint among them, and no box may open
        // inside it.
        strayFailures().post(std::move(*report));
    }
    return handled;
}

}  // namespace gui
