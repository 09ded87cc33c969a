// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>

namespace gui {

// A label for plain text that wraps at word boundaries and, where one word is wider than the line
// (a long link, a row of escapes), inside that word, so that no text is cut off at the sides. The
// lines fill the contents rectangle (contents margins narrow the column) with the label's
// alignment. The text is never read as markup.
class WrappedText : public QLabel {
    Q_OBJECT
  public:
    explicit WrappedText(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace gui
