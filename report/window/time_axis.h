// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QCategoryAxis>
#include <QString>
#include <vector>

#include "report/time_histogram.h"

namespace report {

// The time axis of both charts: bucket i stands at x = i, and a few buckets that start at round
// times (a whole hour, a midnight, a Monday) carry their start as a label, in the wall-clock time
// of the system's zone, which the title names.
QCategoryAxis* newTimeAxis(const std::vector<TimeBucket>& buckets, std::int64_t widthMinutes);

// "Local time (Europe/Berlin)"
QString timeAxisTitle();

}  // namespace report
