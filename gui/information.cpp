// SPDX-License-Identifier: Apache-2.0
#include "gui/information.h"

#include <QMessageBox>

#include "gui/dialog_parent.h"
#include "gui/gui_queue.h"

namespace gui {

void showInformation(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, dialogParent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Work handed to the GUI thread while the box was shown is carried out before the caller
    // goes on, also what came in its last moments (the queue's wake-up may have been resting).
    drainGuiQueue();
}

}  // namespace gui
