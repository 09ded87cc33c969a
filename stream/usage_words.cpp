// SPDX-License-Identifier: Apache-2.0
#include "stream/usage_words.h"

#include <string>

#include "textio/grouped.h"

namespace pelloran {
namespace {

QString grouped(std::uint64_t n) {
    return QString::fromStdString(textio::grouped(n));
}

QString ordinal(int day) {
    const int tens = day % 100;
    const int units = day % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        suffix = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    }
    return QString::number(day) + QLatin1String(suffix);
}

// The documentation calls cap_reset_day the days left until the cap resets; public clients read
// it as the day of the month it resets on. Neither can be told from the number, so both are said.
QString resetWords(int day) {
    if (day == 0) {
        return QStringLiteral("the cap resets within a day");
    }
    return QStringLiteral("the cap resets on the ") + ordinal(day) +
           QStringLiteral(" of the month or in ") + QString::number(day) +
           (day == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

const QString separator = QStringLiteral(" \u00B7 ");

QString counted(std::uint64_t n, const char* one, const char* many) {
    return grouped(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

}  // namespace

std::optional<QString> nearCapWords(const twitter::ProjectUsage& project) {
    if (!project.used || !project.cap || *project.cap == 0) {
        return std::nullopt;
    }
    const auto used = static_cast<long double>(*project.used);
    const auto cap = static_cast<long double>(*project.cap);
    if (used * 10 < cap * 9) {
        return std::nullopt;
    }
    const auto percent = static_cast<std::uint64_t>(used * 100 / cap);
    return QStringLiteral("the project has read ") + QString::number(percent) +
           QStringLiteral("% of this cycle's ") + grouped(*project.cap) +
           QStringLiteral(" posts; at the cap the service refuses every request until it resets");
}

QString readingLine(const twitter::ReadCounts& run,
                    const std::optional<twitter::ProjectUsage>& project) {
    // The run's posts and the project's first: what the line cuts short comes last.
    QString line = QStringLiteral("API v2: ") + counted(run.posts, "post", "posts") +
                   QStringLiteral(" read in this run");
    if (project && project->used && project->cap) {
        line += separator + QStringLiteral("the project has read ") + grouped(*project->used) +
                QStringLiteral(" of ") + grouped(*project->cap) +
                QStringLiteral(" posts this cycle");
    } else if (project && project->used) {
        line += separator + QStringLiteral("the project has read ") + grouped(*project->used) +
                QStringLiteral(" posts this cycle");
    } else if (project && project->cap) {
        line += separator + QStringLiteral("the project may read ") + grouped(*project->cap) +
                QStringLiteral(" posts a cycle");
    }
    line +=
        separator + counted(run.users, "account", "accounts") + QStringLiteral(" read in this run");
    if (project && project->resetDay) {
        line += separator + resetWords(*project->resetDay);
    }
    if (const std::optional<QString> warning =
            project ? nearCapWords(*project) : std::optional<QString>()) {
        line = *warning + separator + line;
    }
    return line;
}

QString nearCapNotice(const QString& nearCap) {
    QString notice = nearCap + QStringLiteral(
                                   ".\n\nThe project's usage, and a spending limit that "
                                   "caps what the app may cost each cycle, are in the "
                                   "service's developer console (developer.x.com).");
    notice[0] = notice[0].toUpper();
    return notice;
}

}  // namespace pelloran
