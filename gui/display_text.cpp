// SPDX-License-Identifier: Apache-2.0
#include "gui/display_text.h"

namespace gui {

// Pushes a changed value to the bound labels; a label destroyed meanwhile leaves a null QPointer
// in the list, which is skipped and stays until clear.
void DisplayText::set(const QString& value) {
    if (value == value_) {
        return;  // the labels show it already
    }
    value_ = value;
    for (const auto& label : labels_) {
        if (label) {
            label->setText(value_);
        }
    }
}

void DisplayText::bind(QLabel* label) {
    labels_.emplace_back(label);
    label->setText(value_);
}

void DisplayText::clear() {
    value_.clear();
    labels_.clear();
}

}  // namespace gui
