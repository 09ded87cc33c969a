// SPDX-License-Identifier: Apache-2.0
#include "gui/wrapped_text.h"

#include <QPainter>
#include <QTextOption>

namespace gui {

WrappedText::WrappedText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

// QLabel wraps at word boundaries only and clips a word wider than its column; Qt's text layout
// breaks such a word where it must.
void WrappedText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(QRectF(contentsRect()), text(), option);
}

}  // namespace gui
