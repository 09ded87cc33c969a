// SPDX-License-Identifier: Apache-2.0
#include "report/window/time_charts.h"

#include <QBarSet>
#include <QLineSeries>
#include <QPen>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "report/window/class_colours.h"
#include "report/window/time_axis.h"

namespace report {
namespace {

// Takes away the series and axes shown before.
void clear(QChart& chart) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
}

QValueAxis* newValueAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

void attach(QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    series->attachAxis(x);
    series->attachAxis(y);
}

}  // namespace

void showPosts(QChart& chart, const ReportSnapshot& snapshot) {
    clear(chart);
    // "Posts per 15 minutes", "Posts per hour".
    QString width = QString::fromStdString(widthName(snapshot.bucketMinutes));
    if (width.startsWith(QLatin1String("1 "))) {
        width.remove(0, 2);
    }
    chart.setTitle(QStringLiteral("Posts per %1").arg(width));
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.9);
    std::uint64_t most = 0;
    for (const TimeBucket& b : snapshot.buckets) {
        most = std::max(most, b.counts[0] + b.counts[1] + b.counts[2]);
    }
    for (const Sentiment s : kSentiments) {
        auto* set = new QBarSet(classTitle(s));
        set->setColor(classColour(s));
        set->setBorderColor(classColour(s));
        for (const TimeBucket& b : snapshot.buckets) {
            set->append(static_cast<qreal>(b.counts[indexOf(s)]));
        }
        series->append(set);
    }
    chart.addSeries(series);
    QCategoryAxis* x = newTimeAxis(snapshot.buckets, snapshot.bucketMinutes);
    QValueAxis* y = newValueAxis(QStringLiteral("Posts"));
    y->setRange(0, static_cast<qreal>(std::max<std::uint64_t>(most, 1)));
    y->applyNiceNumbers();
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    attach(series, x, y);
}

void showShares(QChart& chart, const ReportSnapshot& snapshot) {
    clear(chart);
    chart.setTitle(QStringLiteral("Share of each sentiment"));
    // The classes' colours are those of the chart above, whose legend names them.
    chart.legend()->hide();
    QCategoryAxis* x = newTimeAxis(snapshot.buckets, snapshot.bucketMinutes);
    QValueAxis* y = newValueAxis(QStringLiteral("Share (%)"));
    y->setRange(0, 100);
    y->setTickCount(6);
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    for (const Sentiment s : kSentiments) {
        auto* line = new QLineSeries;
        line->setName(classTitle(s));
        QPen pen(classColour(s));
        pen.setWidthF(2);
        line->setPen(pen);
        for (std::size_t i = 0; i < snapshot.buckets.size(); ++i) {
            const auto& counts = snapshot.buckets[i].counts;
            const std::uint64_t total = counts[0] + counts[1] + counts[2];
            if (total > 0) {
                line->append(static_cast<qreal>(i), 100.0 * static_cast<qreal>(counts[indexOf(s)]) /
                                                        static_cast<qreal>(total));
            }
        }
        chart.addSeries(line);
        attach(line, x, y);
    }
}

}  // namespace report
