// SPDX-License-Identifier: Apache-2.0
#pragma once

// The OAuth 1.0a Authorization header of our requests: signing is a function of the request, the
// nonce and the clock (authorizationHeader), so that the published worked examples are tests;
// Signer adds a fresh nonce and the current time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/auth.h"
#include "twitter/oauth.h"

namespace twitter {

// Everything one signature depends on.
struct SignRequest {
    std::string method;             // "GET", "POST"
    std::string url;                // may carry a query; it is signed with the other params
    std::vector<Param> formParams;  // an application/x-www-form-urlencoded body, decoded
    std::string nonce;
    std::int64_t timestamp = 0;  // seconds since the epoch
    bool includeVersion = true;  // adds oauth_version="1.0"
};

// The value of the Authorization header: `OAuth oauth_consumer_key="…", …, oauth_signature="…"`.
std::string authorizationHeader(const Auth& auth, const SignRequest& request);

// Signs requests with a fresh nonce and the current time; both sources can be replaced in tests.
class Signer {
  public:
    using NonceSource = std::function<std::string()>;
    using Clock = std::function<std::int64_t()>;

    explicit Signer(Auth auth, NonceSource nonce = randomNonce, Clock clock = unixTime);

    // Authorization header for METHOD url (with its query) and an optional form body.
    std::string header(std::string_view method, std::string_view url,
                       const std::vector<Param>& formParams = {}) const;

    const Auth& auth() const { return auth_; }

    // 32 random bytes from the system's cryptographic source, as 43 URL-safe characters.
    static std::string randomNonce();
    static std::int64_t unixTime();

  private:
    Auth auth_;
    NonceSource nonce_;
    Clock clock_;
};

}  // namespace twitter
