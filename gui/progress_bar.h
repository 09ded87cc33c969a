// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QProgressBar>

namespace gui {

// processing_bar: shows its value against 0..100 and keeps the value that was set, so that it
// reads back even above 100 (shown as a full bar).
class ProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit ProgressBar(QWidget* parent = nullptr);
    long long get() const { return value_; }
    void set(long long value);
    void reset() { set(0); }

  private:
    long long value_ = 0;
};

}  // namespace gui
