// SPDX-License-Identifier: Apache-2.0
#include "gui/char_size.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

namespace gui {

QSize sizeInCharacters(const QWidget& widget, int chars, int lines) {
    const QFontMetrics fm(widget.font());
    const QSize text(chars * fm.horizontalAdvance(QLatin1Char('0')), lines * fm.lineSpacing());
    QStyle* style = widget.style();
    if (qobject_cast<const QLineEdit*>(&widget) != nullptr) {
        QStyleOptionFrame opt;
        opt.initFrom(&widget);
        opt.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &widget);
        // QLineEdit's own inner margins: 2 pixels across, 1 down, on each side.
        return style->sizeFromContents(QStyle::CT_LineEdit, &opt, text + QSize(4, 2), &widget);
    }
    if (qobject_cast<const QPushButton*>(&widget) != nullptr) {
        QStyleOptionButton opt;
        opt.initFrom(&widget);
        return style->sizeFromContents(QStyle::CT_PushButton, &opt, text, &widget);
    }
    // QLabel is a QFrame; a frame 1 pixel wide adds 2 to each dimension.
    if (const auto* frame = qobject_cast<const QFrame*>(&widget)) {
        const int f = 2 * frame->frameWidth();
        return text + QSize(f, f);
    }
    return text;
}

// The size is worked out once, so a later font or style change needs another call.
void setSizeInCharacters(QWidget& widget, int chars, int lines) {
    widget.setFixedSize(sizeInCharacters(widget, chars, lines));
}

}  // namespace gui
