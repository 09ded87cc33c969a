// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <vector>

namespace gui {

// A text value shown by the labels bound to it: setting it changes what they show.
// GUI thread only.
class DisplayText {
  public:
    const QString& get() const { return value_; }
    void set(const QString& value);
    void bind(QLabel* label);  // the label shows the value from now on
    void clear();              // empty value, no labels (a new main window is being built)

  private:
    QString value_;
    std::vector<QPointer<QLabel>> labels_;
};

}  // namespace gui
