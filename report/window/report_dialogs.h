// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace report {

// The window's file dialogs, which tests replace. Each returns the chosen path, or an empty
// string when the user cancels.
struct ReportDialogs {
    // A record file to open, starting in `folder`.
    std::function<QString(QWidget* parent, const QString& folder)> openRecordFile;
    // A file to save to, suggesting `suggested`; `filters` as QFileDialog takes them. The filter
    // the user chose is left in `chosenFilter`.
    std::function<QString(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filters, QString* chosenFilter)>
        saveFile;

    // Qt's own dialogs.
    static ReportDialogs standard();
};

// Where the open dialog starts: the folder the Pelloran menu entry runs in
// (~/Documents/Pelloran), else the documents folder, else home.
QString recordFolder();

}  // namespace report
