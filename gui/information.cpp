#include "gui/information.h"

#include <QMessageBox>

#include "gui/dialog_parent.h"

namespace pelloran {

void showInformation(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, dialogParent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace pelloran
