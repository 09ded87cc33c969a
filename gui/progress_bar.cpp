#include "gui/progress_bar.h"

#include <algorithm>

namespace pelloran {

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
    QProgressBar::setValue(static_cast<int>(std::clamp(value, 0LL, 100LL)));
}

}  // namespace pelloran
