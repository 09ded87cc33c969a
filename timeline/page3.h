#pragma once

#include "app/page.h"

namespace pelloran {

// The user page ("Get User Tweets ").
class Page3 : public Page {
    Q_OBJECT
  public:
    explicit Page3(QWidget* parent);
};

}  // namespace pelloran
