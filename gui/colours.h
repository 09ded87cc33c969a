// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace gui {

// The X11 colour table's values of the colours the window uses.
inline const QColor grey{190, 190, 190};
inline const QColor yellow{255, 255, 0};
inline const QColor white{255, 255, 255};
inline const QColor black{0, 0, 0};

// Fills the widget's background with `colour` (the palette's Window role) in every state.
inline void setBackground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// The toolkit's own background, for widgets that keep it on a page of another colour. (A child
// without a background of its own would show the page's colour through it.)
inline void setDefaultBackground(QWidget& widget) {
    setBackground(widget, QApplication::palette().color(QPalette::Window));
}

// Buttons draw with the Button role; the background of a grey button is that.
inline void setButtonColour(QWidget& button, const QColor& colour) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, colour);
    button.setPalette(palette);
}

// A text field's background (Base role) while enabled; disabled it keeps the style's colours.
inline void setFieldColour(QWidget& field, const QColor& colour) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    field.setPalette(palette);
}

}  // namespace gui
