// SPDX-License-Identifier: Apache-2.0
#include "gui/progress_bar.h"

#include <algorithm>

namespace gui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setRange(0, 100);
    // The value is a count, not a percentage: no "42%" beside the bar.
    setTextVisible(false);
    QProgressBar::setValue(0);
}

void ProgressBar::set(long long value) {
    value_ = value;
    // QProgressBar ignores values outside its range, so it is shown clamped: above 100 is full.
    const int shown = static_cast<int>(std::clamp(value, 0LL, 100LL));
    if (shown == QProgressBar::value()) {
        return;
    }
    if (!updatesEnabled()) {
        QProgressBar::setValue(shown);
        return;
    }
    // setValue repaints and flushes to the screen before it returns. With updates held off it
    // only takes the value (readers see it at once), and turning them on again asks for an
    // ordinary paint, which the event loop merges with every other one that is due.
    setUpdatesEnabled(false);
    QProgressBar::setValue(shown);
    setUpdatesEnabled(true);
}

}  // namespace gui
