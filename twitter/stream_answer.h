// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a stream's error answer says beyond its status: that the service no longer serves the
// v1.1 stream, or that the app's paid usage is spent, which no wait mends.

#include <optional>
#include <string>
#include <string_view>

#include "twitter/stream_connection.h"

namespace twitter {

// The service's answer that it no longer serves the v1.1 stream: 410 Gone, or 403 with an HTML
// page, or 403 with JSON whose error code is 453 (the code the v1.1 REST endpoints refuse with).
// Another 403 in JSON is about the request itself.
bool refusesV11(const ConnectionOutcome& outcome);

// When `outcome` says the app's usage is spent (spent_usage.h): the report for a person, the
// service's title and detail and what to do, as from `endpoint` ("tweets/search/stream").
std::optional<std::string> spentUsageReport(const ConnectionOutcome& outcome,
                                            std::string_view endpoint);

}  // namespace twitter
