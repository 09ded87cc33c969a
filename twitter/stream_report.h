// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream client says on standard error, for either API: each line begins
// "twitter stream: ". Callers pass only what the service said and what we do next, never a
// header or anything else that holds a credential.

#include <string>

#include "twitter/reconnect_policy.h"
#include "twitter/stream_connection.h"

namespace twitter {

void reportStreamLine(const std::string& line);

// waitAfter, with the outcome and the decision on standard error: the outcome's text, then
// "giving up after HTTP <status>", "reconnecting at once" or "reconnecting in <wait>".
ReconnectPolicy::Wait reportedWaitAfter(ReconnectPolicy& policy, const ConnectionOutcome& outcome);

}  // namespace twitter
