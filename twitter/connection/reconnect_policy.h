// SPDX-License-Identifier: Apache-2.0
#pragma once

// When to reconnect the filtered stream, by the service's published rules: reconnect at once
// after an established connection drops, back off linearly on network errors, exponentially on
// HTTP errors and more steeply on rate limiting, and give up on answers that retrying cannot mend.

#include <chrono>
#include <optional>

namespace twitter {

class ReconnectPolicy {
  public:
    using Wait = std::optional<std::chrono::milliseconds>;  // empty: give up

    // The service answered 200: the request itself is good, so HTTP back-offs start afresh.
    void accepted();
    // Bytes (keep-alives included) arrived on an accepted connection: it was alive.
    void receivedData();

    // An accepted connection ended or stalled. Reconnect at once, but only once until data flows
    // again: a service that accepts and drops at once is treated like a network error.
    Wait dropped();
    // No answer at all: DNS, connect, TLS, reset before the status line.
    Wait networkError();
    // An answer other than 200.
    Wait httpError(long status);

    // Statuses after which a retry would only be refused again.
    static bool isFinal(long status);

  private:
    bool reconnectedAtOnce_ = false;
    int networkErrors_ = 0;
    int httpErrors_ = 0;
    int rateLimits_ = 0;
};

}  // namespace twitter
