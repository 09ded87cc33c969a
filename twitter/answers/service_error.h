// SPDX-License-Identifier: Apache-2.0
#pragma once

// Turns a failed request into an ApiError a person can read, e.g.
// "HTTP 404 from users/show: User not found. (code 50)". Nothing of the request goes into it,
// so no credential can.

#include <string_view>

#include "twitter/answers/answer.h"
#include "twitter/api_error.h"

namespace twitter {

// An answer other than 200. The service's code and message come from either body shape,
// {"errors":[{"code":..,"message":..}]} or {"error":".."}; a short plain-text body is quoted.
// A 402 (spent credits) is marked usageSpent and says so.
ApiError httpError(std::string_view endpoint, long status, const Answer& answer);

// A failed API v2 request: the answer's problems as refusalText words them, "title: detail" and
// what the service asks for (v2_refusal.h; an answer of 200 with only problems is a failure too),
// and for a 429 the time the limit resets, from x-rate-limit-reset. An answer that says the app's
// usage is spent (spent_usage.h) is marked usageSpent and says so after the service's words, with
// no reset time.
ApiError problemError(std::string_view endpoint, long status, const Answer& answer,
                      std::string_view rateLimitReset);

// No answer at all; detail is libcurl's description, and connectionLost what ApiError says of it.
ApiError transportError(std::string_view endpoint, std::string_view detail,
                        bool connectionLost = false);

// A 200 whose body is not what the service sends.
ApiError parseError(std::string_view endpoint, std::string_view detail);

}  // namespace twitter
