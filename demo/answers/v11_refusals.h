// SPDX-License-Identifier: Apache-2.0
#pragma once

// API v1.1's error answers, and how today's service refuses v1.1 altogether: the filtered
// stream with an HTML page (HTTP 403), the REST calls of free and basic access with code 453
// (HTTP 403).

#include <string>
#include <string_view>

namespace answers {

// {"errors":[{"code":<code>,"message":<message>}]}.
std::string v11Errors(int code, std::string_view message);

// The body of the 403 (text/html) that POST /1.1/statuses/filter.json gets today.
extern const char* const kV11StreamRefusalPage;

// The body of the 403 that GET /1.1/users/show.json and /1.1/statuses/user_timeline.json get.
std::string v11AccessRefusal();

}  // namespace answers
