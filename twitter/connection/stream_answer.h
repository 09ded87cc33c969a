// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a stream's error answer says beyond its status: that the service no longer serves the
// v1.1 stream, or that the app's paid usage is spent, which no wait mends.

#include <optional>
#include <string>
#include <string_view>

#include "twitter/connection/stream_connection.h"

namespace twitter {

struct StreamAnswer {
    // The service's answer that it no longer serves the v1.1 stream: 410 Gone, or 403 with an
    // HTML page, or 403 with JSON whose error code is 453 (the code the v1.1 REST endpoints refuse
    // with). Another 403 in JSON is about the request itself.
    bool refusesV11 = false;
    // When the answer says the app's usage is spent (answers/spent_usage.h): the report for a
    // person, the service's title and detail and what to do, as from the endpoint.
    std::optional<std::string> spentUsage;
};

// The outcome's answer read once (answers/answer.h), as from `endpoint` ("tweets/search/stream").
// An outcome without an error answer (no status, or 200) says neither.
StreamAnswer readStreamAnswer(const ConnectionOutcome& outcome, std::string_view endpoint);

}  // namespace twitter
