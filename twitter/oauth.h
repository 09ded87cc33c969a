// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/auth.h"

namespace twitter {

// One request parameter, not yet encoded.
struct Param {
    std::string key;
    std::string value;
    friend bool operator==(const Param&, const Param&) = default;
};

// RFC 3986 percent-encoding: A-Z a-z 0-9 - . _ ~ stay, every other byte becomes %XX (upper case).
std::string percentEncode(std::string_view text);

// Decodes %XX escapes, and '+' as a blank when formEncoded (application/x-www-form-urlencoded).
std::string percentDecode(std::string_view text, bool formEncoded);

// Splits "a=1&b=2" into decoded parameters; a key without '=' gets an empty value.
std::vector<Param> parseQuery(std::string_view query, bool formEncoded);

// Encodes parameters as "k=v&k2=v2" with percentEncode (also valid as a form body).
std::string encodeQuery(const std::vector<Param>& params);

// The signature base string of RFC 5849 section 3.4.1: METHOD&encoded-base-url&encoded-params,
// parameters encoded, then sorted by key and by value, "k=v" joined with '&'.
// baseUrl is scheme://host[:port]/path, without query; params are every query, form and oauth_
// parameter of the request, decoded.
std::string signatureBaseString(std::string_view method, std::string_view baseUrl,
                                const std::vector<Param>& params);

// Standard base64 (with '=' padding) of the bytes.
std::string base64Encode(std::string_view bytes);

// base64(HMAC-SHA1(key, data)).
std::string hmacSha1Base64(std::string_view key, std::string_view data);

// HMAC-SHA1 signature for a base string with the given secrets.
std::string oauthSignature(std::string_view baseString, std::string_view consumerSecret,
                           std::string_view tokenSecret);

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
