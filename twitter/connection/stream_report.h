// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream client says on standard error, for either API, written through the console
// (textio/console.h): each line begins "twitter stream: ". Callers pass only what the service
// said and what we do next, never a header or anything else that holds a credential.

#include <string>

#include "twitter/stream_events.h"

namespace twitter {

void reportStreamLine(const std::string& line);

// The lines of one event, where it arose (once, however many streams hear it):
// a wait: the outcome's text, then "reconnecting at once" or "reconnecting in <wait>" (adding a
// rule: "<text>; trying again in <wait>"; a refused token: "<text>; fetching a new bearer
// token"); a give-up: "<text>; giving up", or after an answer the text and "giving up after HTTP
// <status>"; the switch to v2: one line saying why. Connecting says nothing.
void reportStreamEvent(const StreamEvent& event);

}  // namespace twitter
