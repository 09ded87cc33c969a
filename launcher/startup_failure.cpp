// SPDX-License-Identifier: Apache-2.0
#include "launcher/startup_failure.h"

#include <QStringList>

#include "launcher/error_lines.h"
#include "launcher/places.h"

namespace pelloran::launcher {
namespace {

namespace fs = std::filesystem;

// The report's lines: Qt and the libraries may write lines of their own around it.
QString reportOf(const ProgramEnd& end) {
    QStringList report;
    for (const QString& line : QString::fromLocal8Bit(end.err).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pelloran failure: "))) {
            report << line;
        }
    }
    return report.isEmpty() ? lastErrorLines(end) : report.join(QLatin1Char('\n'));
}

}  // namespace

QString startUpFailureHelp(const ProgramEnd& end, const fs::path& folder) {
    const QString report = reportOf(end);
    QString hint;
    if (report.contains(QLatin1String("auth.txt"))) {
        hint = QStringLiteral(
                   "Pelloran reads your Twitter API credentials from the file\n\n"
                   "%1\n\n"
                   "It must be a text file with these four lines, in this order:\n\n"
                   "1. consumer key\n"
                   "2. consumer secret\n"
                   "3. access token\n"
                   "4. access token secret\n\n"
                   "Correct it, then start Pelloran again.")
                   .arg(shown(folder / "auth.txt"));
    } else if (report.contains(QLatin1String("logo.jpg"))) {
        hint = QStringLiteral(
                   "Pelloran shows the picture\n\n"
                   "%1\n\n"
                   "as its banner. It must be a JPEG picture. Replace it with one, or remove it "
                   "to have Pelloran's own banner put back, then start Pelloran again.")
                   .arg(shown(folder / "logo.jpg"));
    } else {
        hint = QStringLiteral(
                   "Pelloran ran in the folder\n\n%1\n\nStart it again once that is "
                   "put right.")
                   .arg(shown(folder));
    }
    return QStringLiteral("Pelloran could not start:\n\n%1\n\n%2").arg(report, hint);
}

}  // namespace pelloran::launcher
