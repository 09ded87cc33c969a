#pragma once

#include <QString>

#include "twitter/rest_client.h"

namespace pelloran {

// Where the export's request client connects. The service by default; tests point it at the
// loopback fake.
inline twitter::RestOptions timelineService;

// The user page's job: looks the account up and appends its screen name, follower count, the
// text of every status in its timeline and a total to filename + ".txt", showing progress on the
// user page. GUI thread only; returns once the closing message has been dismissed. Throws at the
// first failure it does not guard (the lookup, the destination, the file, fetching a page).
void GrabUserTweets(const QString& name);

}  // namespace pelloran
