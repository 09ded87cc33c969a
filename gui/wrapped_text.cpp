// SPDX-License-Identifier: Apache-2.0
#include "gui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace gui {

WrappedText::WrappedText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QString fittedText(const QString& text, const QFont& font, const QTextOption& option,
                   const QSizeF& box) {
    // Line ends break lines, as QPainter::drawText reads them.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    layout.setTextOption(option);
    layout.beginLayout();
    // As QPainter::drawText lays lines out: the font's leading between them.
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    int lastStart = -1;  // where the last line that fits starts
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return text;
        }
        line.setLineWidth(box.width());
        height += leading + line.height();
        if (height > box.height()) {
            break;
        }
        lastStart = line.textStart();
    }
    layout.endLayout();
    if (lastStart < 0) {
        lastStart = 0;
    }
    QString rest = text.mid(lastStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.left(lastStart) + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, box.width());
}

const QString& WrappedText::fitted(const QSizeF& size, const QTextOption& option) {
    if (fittedFor_ != text() || fittedSize_ != size.toSize()) {
        fittedFor_ = text();
        fittedSize_ = size.toSize();
        fitted_ = fittedText(fittedFor_, font(), option, size);
    }
    return fitted_;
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
    const QRectF box(contentsRect());
    painter.drawText(box, fitted(box.size(), option), option);
}

}  // namespace gui
