// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>

namespace pelloran {

// The title of every information box of the stream job, and of the box that shows a failure.
inline const QString kStreamTitle = QStringLiteral("Tweet Stream");

// Behind the stream page's Run: with a destination chosen on that page (`names` not empty) and
// a query, opens a stream that tracks the query as typed and returns once filtering has started;
// otherwise says what is missing. Throws std::invalid_argument, opening nothing, for a query that
// holds a control character or, once the service has taken a v1.1 stream of this process, is
// longer than v1.1 tracks (a phrase between commas of more than 60 bytes, or more than 400
// phrases); otherwise the service's own refusal of a query too long for it reaches the failure
// report. GUI thread.
void getTweets(const QString& query, const QStringList& names);

}  // namespace pelloran
