#include "app/application.h"

#include <exception>
#include <string>

#include "app/console.h"

namespace pelloran {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), guiWakeUp_(std::make_unique<GuiWakeUp>()) {}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown exception");
    }
    return false;
}

}  // namespace pelloran
