#include "app/information.h"

#include <QMessageBox>

#include "app/main_window.h"

namespace pelloran {

void showInformation(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok, mainWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace pelloran
