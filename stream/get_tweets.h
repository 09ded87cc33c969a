#pragma once

#include <QString>
#include <QStringList>

namespace pelloran {

// The title of every information box of the stream job, and of the box that shows a failure.
inline const QString kStreamTitle = QStringLiteral("Tweet Stream");

// Behind the stream page's Run: with a destination chosen on that page (`names` not empty) and
// a query, opens a stream that tracks the query as typed and returns once filtering has started;
// otherwise says what is missing. GUI thread.
void getTweets(const QString& query, const QStringList& names);

}  // namespace pelloran
