// SPDX-License-Identifier: Apache-2.0
#include "report/window/time_axis.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace report {
namespace {

constexpr std::size_t kMostLabels = 8;

// The steps between labels, in minutes: round on a clock face, then days and weeks.
constexpr std::int64_t kLabelSteps[] = {
    1,    2,    5,     10,    15,    30,    60,     120,    180,    360,     720,
    1440, 2880, 10080, 20160, 40320, 80640, 161280, 322560, 645120, 1290240, 2580480};

constexpr std::int64_t kOriginMinute =
    std::int64_t{4} * 24 * 60;  // Monday 1970-01-05, where buckets start

std::int64_t minuteOf(const TimeBucket& bucket) {
    return bucket.startWallSeconds / 60;
}

}  // namespace

QString timeAxisTitle() {
    return QStringLiteral("Local time (%1)").arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
}

QCategoryAxis* newTimeAxis(const std::vector<TimeBucket>& buckets, std::int64_t widthMinutes) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const auto count = static_cast<qreal>(buckets.size());
    axis->setRange(-0.5, std::max<qreal>(count, 1) - 0.5);
    axis->setStartValue(-0.5);
    axis->setTitleText(timeAxisTitle());
    if (buckets.empty()) {
        return axis;
    }
    std::int64_t step = kLabelSteps[std::size(kLabelSteps) - 1];
    for (const std::int64_t s : kLabelSteps) {
        if (s % widthMinutes != 0 && widthMinutes % s != 0) {
            continue;
        }
        const std::int64_t every = std::max(s, widthMinutes);
        std::size_t labels = 0;
        for (const TimeBucket& b : buckets) {
            labels += (minuteOf(b) - kOriginMinute) % every == 0 ? 1u : 0u;
        }
        if (labels <= kMostLabels) {
            step = every;
            break;
        }
    }
    const std::int64_t span = minuteOf(buckets.back()) + widthMinutes - minuteOf(buckets.front());
    const QDateTime first =
        QDateTime::fromSecsSinceEpoch(buckets.front().startWallSeconds, QTimeZone::utc());
    const QDateTime last =
        QDateTime::fromSecsSinceEpoch(buckets.back().startWallSeconds, QTimeZone::utc());
    const bool oneDay = span <= 1440 && first.date() == last.addSecs(widthMinutes * 60 - 1).date();
    const bool oneYear = first.date().year() == last.date().year();
    const QString format = step < 1440
                               ? (oneDay ? QStringLiteral("HH:mm") : QStringLiteral("d MMM HH:mm"))
                               : (oneYear ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
    const QLocale locale;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if ((minuteOf(buckets[i]) - kOriginMinute) % step != 0) {
            continue;
        }
        // The wall clock's fields, shown as they are: read as UTC they are not moved again.
        const QDateTime start =
            QDateTime::fromSecsSinceEpoch(buckets[i].startWallSeconds, QTimeZone::utc());
        axis->append(locale.toString(start, format), static_cast<qreal>(i) - 0.5);
    }
    return axis;
}

}  // namespace report
