#pragma once

#include "app/page.h"

namespace pelloran {

// The stream page ("Tweet Stream").
class Page2 : public Page {
    Q_OBJECT
  public:
    explicit Page2(QWidget* parent);
};

}  // namespace pelloran
