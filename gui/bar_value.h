// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointer>

#include "gui/progress_bar.h"

namespace gui {

// A progress value that work reads back, sets and resets, shown by the progress bar bound to
// it; it keeps the value that was set, even above the bar's range. GUI thread only.
class BarValue {
  public:
    long long get() const { return value_; }
    void set(long long value);
    void reset() { set(0); }
    void bind(ProgressBar* bar);  // the bar shows the value from now on
    void clear();                 // 0, no bar (a new main window is being built)

  private:
    long long value_ = 0;
    QPointer<ProgressBar> bar_;
};

}  // namespace gui
