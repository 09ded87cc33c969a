// SPDX-License-Identifier: Apache-2.0
#include "app/page.h"

namespace pelloran {

Page::Page(QWidget* parent) : QFrame(parent) {}

void Page::show() {
    QFrame::show();
    raise();
}

}  // namespace pelloran
