// SPDX-License-Identifier: Apache-2.0
#include "twitter/stream_report.h"

#include <cstdio>

namespace twitter {

void reportStreamLine(const std::string& line) {
    std::fprintf(stderr, "twitter stream: %s\n", line.c_str());
}

ReconnectPolicy::Wait reportedWaitAfter(ReconnectPolicy& policy, const ConnectionOutcome& outcome) {
    const ReconnectPolicy::Wait wait = waitAfter(policy, outcome);
    reportStreamLine(outcome.what);
    if (!wait)
        reportStreamLine("giving up after HTTP " + std::to_string(outcome.status));
    else if (wait->count() == 0)
        reportStreamLine("reconnecting at once");
    else
        reportStreamLine("reconnecting in " + describeWait(*wait));
    return wait;
}

}  // namespace twitter
