// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>
#include <QString>

class QFont;
class QSizeF;
class QTextOption;

namespace gui {

// A label for plain text that wraps at word boundaries and, where one word is wider than the line
// (a long link, a row of escapes), inside that word, so that no text is cut off at the sides. The
// lines fill the contents rectangle (contents margins narrow the column) with the label's
// alignment; a text longer than the rectangle holds shows the lines that fit, the last of them
// elided at its end. The text is never read as markup.
//
// Its height is its owner's (a fixed size, or what its layout gives it), never asked of its text:
// QLabel::setText turns height-for-width on for a wrapping label, and a layout would then ask for
// the text's height at whatever width it has in mind (0 for a label whose width is the layout's),
// and grow the label's row by a line per word.
class WrappedText : public QLabel {
    Q_OBJECT
  public:
    explicit WrappedText(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return false; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The text as painted in a rectangle of `size`: what fits it, computed once per text and size.
    const QString& fitted(const QSizeF& size, const QTextOption& option);

    QString fittedFor_;  // the text `fitted_` was made from
    QSize fittedSize_;
    QString fitted_;
};

// `text` as it shows wrapped (as `option` says) in `box` with `font`: whole when it fits;
// otherwise the lines that fit, the last of them cut short with an ellipsis (its line ends then
// read as blanks). At least one line, elided, when the box is lower than a line.
QString fittedText(const QString& text, const QFont& font, const QTextOption& option,
                   const QSizeF& box);

}  // namespace gui
