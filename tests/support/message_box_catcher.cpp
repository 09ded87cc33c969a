// SPDX-License-Identifier: Apache-2.0
#include "tests/support/message_box_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>

namespace pelloran::test {

// Polls every 5 ms for an active modal message box, copies what it shows, then closes it. The
// timer needs a running event loop: the box's own, or the one wait turns. One catcher takes one
// box, since a filled seen_ ends the polling.
MessageBoxCatcher::MessageBoxCatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void MessageBoxCatcher::poll() {
    if (seen_) {
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    Seen s;
    s.title = box->windowTitle();
    s.text = box->text();
    s.icon = box->icon();
    s.buttons = static_cast<int>(box->buttons().size());
    s.okButton = box->button(QMessageBox::Ok) != nullptr;
    s.modal = box->isModal();
    s.parent = box->parentWidget();
    // Stored before the click, which runs connected handlers at once; a box they open is left
    // alone.
    seen_ = s;
    timer_.stop();
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->reject();
    }
}

bool MessageBoxCatcher::wait(std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    while (!seen_ && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return seen_.has_value();
}

}  // namespace pelloran::test
