// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>
#include <string>
#include <vector>

namespace pelloran::launcher {

// The launcher's exit status when it has a box to show and Qt finds no display to show it on.
inline constexpr int kNoDisplay = 1;

// Shows `text` in a modal message box titled "Pelloran" with one OK button, waiting until the
// user dismisses it. Started from a menu there is no console to read, so the box is what the
// user sees. Without a GUI application it makes one for the box alone, named as the program
// is, so that its window carries the class that the desktop entry names (StartupWMClass), and
// given the launcher's Qt options (`qtOptions`) but -session, which is the program's, so that
// the box goes where the program's window would. Where Qt finds no display to open, the
// launcher ends there, with one line on standard error and status kNoDisplay.
void showBox(QMessageBox::Icon icon, const QString& text,
             const std::vector<std::string>& qtOptions = {});

// The same, after writing `text` (or `onStandardError` when given) to standard error, which
// reaches a terminal or the session's log.
void tellUser(QMessageBox::Icon icon, const QString& text,
              const std::vector<std::string>& qtOptions = {}, const QString& onStandardError = {});

}  // namespace pelloran::launcher
