// SPDX-License-Identifier: Apache-2.0
#pragma once

// The app-only bearer token of API v2, fetched once (POST /oauth2/token with the consumer key and
// secret) and kept for the process: the stream's connection, its rules and the usage reader all
// ask with it. Any thread may ask; one fetch runs at a time.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "twitter/auth.h"
#include "twitter/service_options.h"

namespace twitter {

// The token endpoint, as failures name it.
inline constexpr const char* kTokenEndpoint = "oauth2/token";

class BearerToken {
  public:
    // The token for the consumer key and secret of `auth`, from options.v2BaseUrl: fetched the
    // first time and kept. Pass the token a request was refused with (HTTP 401) as `refused` to
    // have it fetched again, once: callers that see the same token refused again give up. Throws
    // ApiError when the service does not hand one out. `cancelled` ends a fetch under way.
    std::string get(const Auth& auth, const ServiceOptions& options,
                    const std::function<bool()>& cancelled, const std::string& refused = {});

    // How many times a token was fetched (tests).
    int fetches() const { return fetches_.load(); }

  private:
    std::mutex mutex_;
    std::string key_;  // the consumer key the token is for
    std::string token_;
    std::atomic<int> fetches_{0};
};

}  // namespace twitter
