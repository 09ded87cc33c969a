// SPDX-License-Identifier: Apache-2.0
#include "gui/bar_value.h"

namespace gui {

// Holds the value itself and forwards it to a bar only while one is bound and alive.
void BarValue::set(long long value) {
    value_ = value;
    if (bar_) {
        bar_->set(value);
    }
}

void BarValue::bind(ProgressBar* bar) {
    bar_ = bar;
    bar_->set(value_);
}

void BarValue::clear() {
    value_ = 0;
    bar_.clear();
}

}  // namespace gui
