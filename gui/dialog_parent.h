// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

namespace gui {

// The window that the program's dialogs and message boxes are modal over: the main window once
// it exists (it registers itself), null before. GUI thread only.
QWidget* dialogParent();
void setDialogParent(QWidget* window);

}  // namespace gui
