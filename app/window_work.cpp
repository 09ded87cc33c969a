/*
 * Runs window work inside a catch-all that passes exceptions to reportFailure, and ties such work
 * to button clicks.
 */
#include "app/window_work.h"

#include <exception>
#include <utility>

#include "app/console.h"

namespace pelloran {

void runReported(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown exception");
    }
}

void onClicked(QAbstractButton* button, std::function<void()> work) {
    // With the button as context object, destroying it also ends the connection.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [work = std::move(work)] { runReported(work); });
}

}  // namespace pelloran
