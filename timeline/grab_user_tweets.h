// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace pelloran {

// The job's name, the title of the box that shows one of its failures.
inline const QString kExportJob = QStringLiteral("Get User Tweets");

// The user page's job: looks the account up and appends its screen name, follower count, the
// text of every status in its timeline and a total to filename + ".txt", showing progress on the
// user page. Its request client connects where seams().rest says. GUI thread only; returns once the
// closing message has been dismissed. Throws at the first failure it does not guard (the lookup,
// the destination, the file, fetching a page).
void GrabUserTweets(const QString& name);

}  // namespace pelloran
