// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>

namespace pelloran::launcher {

// Writes `text` to standard error and shows it in a modal message box titled "Pelloran" with one
// OK button, waiting until the user dismisses it. Started from a menu there is no console to
// read, so the box is what the user sees; the standard error copy reaches a terminal or the
// session's log. Without a GUI application it makes one for the box alone.
void tellUser(QMessageBox::Icon icon, const QString& text);

}  // namespace pelloran::launcher
