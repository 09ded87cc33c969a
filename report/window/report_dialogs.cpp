// SPDX-License-Identifier: Apache-2.0
#include "report/window/report_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace report {

QString recordFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString pelloran = QDir(documents).filePath(QStringLiteral("Pelloran"));
    if (QDir(pelloran).exists()) {
        return pelloran;
    }
    return QDir(documents).exists() ? documents : QDir::homePath();
}

ReportDialogs ReportDialogs::standard() {
    ReportDialogs dialogs;
    dialogs.openRecordFile = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Open a record file"), folder,
            QStringLiteral("Record files (*.csv *.txt);;All files (*)"));
    };
    dialogs.saveFile = [](QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filters, QString* chosenFilter) {
        return QFileDialog::getSaveFileName(parent, title, suggested, filters, chosenFilter);
    };
    return dialogs;
}

}  // namespace report
