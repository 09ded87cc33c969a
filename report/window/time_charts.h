// SPDX-License-Identifier: Apache-2.0
#pragma once

// The two charts of posts over time, drawn by Qt Charts from a snapshot's buckets: the posts of
// each bucket stacked by class, and each class's share of a bucket's posts as a line.

#include <QChart>

#include "report/report_snapshot.h"

namespace report {

// Replaces what the chart shows: a QStackedBarSeries of three sets (positive, neutral,
// negative), a value for every bucket.
void showPosts(QChart& chart, const ReportSnapshot& snapshot);

// Replaces what the chart shows: a QLineSeries for each class, a point (bucket, per cent) for
// every bucket that has posts.
void showShares(QChart& chart, const ReportSnapshot& snapshot);

}  // namespace report
