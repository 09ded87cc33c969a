// SPDX-License-Identifier: Apache-2.0
#include "gui/dialog_parent.h"

#include <QPointer>

namespace gui {
namespace {

// Remembers one window in a QPointer, which reads as null once that window is destroyed.
QPointer<QWidget> parent;

}  // namespace

QWidget* dialogParent() {
    return parent.data();
}

void setDialogParent(QWidget* window) {
    parent = window;
}

}  // namespace gui
