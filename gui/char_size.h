// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QSize>
#include <QWidget>

namespace gui {

// Sizes counted in characters and lines of the widget's own font: `chars` average digit widths
// by `lines` line heights of text area, plus the frame and padding the style gives that kind of
// widget (line edit, push button, label).
QSize sizeInCharacters(const QWidget& widget, int chars, int lines);

// Fixes the widget at sizeInCharacters(widget, chars, lines).
void setSizeInCharacters(QWidget& widget, int chars, int lines);

}  // namespace gui
