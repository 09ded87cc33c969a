#include "gui/application.h"

#include "textio/console.h"

namespace pelloran {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), guiWakeUp_(std::make_unique<GuiWakeUp>()) {}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    textio::runReported([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace pelloran
