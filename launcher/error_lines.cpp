// SPDX-License-Identifier: Apache-2.0
#include "launcher/error_lines.h"

#include <QStringList>

namespace pelloran::launcher {

QString lastErrorLines(const ProgramEnd& end) {
    QStringList lines = QString::fromLocal8Bit(end.err).split(QLatin1Char('\n'));
    if (end.errCut && !lines.isEmpty()) {
        lines.removeFirst();  // what is left of a line whose start is gone
    }
    QStringList shown;
    for (auto line = lines.crbegin(); line != lines.crend() && shown.size() < kShownErrorLines;
         ++line) {
        QString text = *line;
        while (!text.isEmpty() && text.back().isSpace()) {
            text.chop(1);  // a CR, or blanks that no one reads
        }
        if (!text.isEmpty()) {
            shown.prepend(text.size() > kShownLineLength
                              ? text.left(kShownLineLength) + QStringLiteral("…")
                              : text);
        }
    }
    return shown.join(QLatin1Char('\n'));
}

}  // namespace pelloran::launcher
