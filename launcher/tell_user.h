// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>

namespace pelloran::launcher {

// Shows `text` in a modal message box titled "Pelloran" with one OK button, waiting until the
// user dismisses it. Started from a menu there is no console to read, so the box is what the
// user sees. Without a GUI application it makes one for the box alone, named as the program
// is, so that its window carries the class that the desktop entry names (StartupWMClass).
void showBox(QMessageBox::Icon icon, const QString& text);

// The same, after writing `text` to standard error, which reaches a terminal or the session's
// log.
void tellUser(QMessageBox::Icon icon, const QString& text);

}  // namespace pelloran::launcher
