// SPDX-License-Identifier: Apache-2.0
#include "launcher/unexpected_end.h"

#include <cstring>

#include "launcher/error_lines.h"

namespace pelloran::launcher {

QString endInWords(const ProgramEnd& end) {
    if (!end.signalled) {
        return QStringLiteral("exit status %1").arg(end.status);
    }
    // sigdescr_np: the signal's English description, as the C library has it ("Killed",
    // "Segmentation fault"), whatever the locale; none for a number it does not know.
    QString description = QString::fromUtf8(sigdescr_np(end.signal));
    if (description.isEmpty()) {
        return QStringLiteral("signal %1").arg(end.signal);
    }
    description[0] = description[0].toLower();
    return QStringLiteral("signal %1: %2").arg(QString::number(end.signal), description);
}

QString unexpectedEndHelp(const ProgramEnd& end) {
    const QString lines = lastErrorLines(end);
    const QString wrote = lines.isEmpty()
                              ? QStringLiteral("It wrote nothing on standard error.")
                              : QStringLiteral("The last lines it wrote:\n\n%1").arg(lines);
    return QStringLiteral(
               "Pelloran stopped unexpectedly (%1).\n\n"
               "%2\n\n"
               "Please report this on the project's issue tracker, with these lines and what "
               "you were doing when it stopped.")
        .arg(endInWords(end), wrote);
}

}  // namespace pelloran::launcher
