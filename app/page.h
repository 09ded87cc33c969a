// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFrame>

namespace pelloran {

// A page of the content area. Pages lie stacked over one area; `show` raises this one above its
// siblings, which makes it the visible page. Raising rebuilds nothing.
class Page : public QFrame {
    Q_OBJECT
  public:
    explicit Page(QWidget* parent = nullptr);
    void show();
};

}  // namespace pelloran
