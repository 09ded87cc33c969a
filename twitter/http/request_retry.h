// SPDX-License-Identifier: Apache-2.0
#pragma once

// When the REST client asks a failed request again: only after a failure that the next try may
// well not meet, the service's own trouble (an answer of 500 to 599) or a connection that dropped
// or timed out, and at most three more times, after 1, 2 and 4 s. A refusal (every 4xx, 429 and
// the answers that the app's usage is spent among them), an answer that cannot be read and a
// connection never made fail at once. The stream's ReconnectPolicy is another thing: a stream
// reconnects for as long as it runs, while a request has a caller waiting for it.

#include <chrono>
#include <optional>
#include <string>

#include "twitter/api_error.h"

namespace twitter {

// At most this many tries after the first.
inline constexpr int kMoreTries = 3;

// The wait before asking again after the request's `failedTries`-th try (from 1) failed with
// `failure`; empty: the request fails with it.
std::optional<std::chrono::milliseconds> retryWait(const ApiError& failure, int failedTries);

// The line on standard error for one wait, in the words of the stream's:
// "twitter: <what the failure says>; trying again in <wait>". The failure's text holds nothing
// of the request (answers/service_error.h), so no credential.
std::string retryLine(const ApiError& failure, std::chrono::milliseconds wait);

}  // namespace twitter
