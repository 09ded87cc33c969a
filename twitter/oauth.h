// SPDX-License-Identifier: Apache-2.0
#pragma once

// OAuth 1.0a (RFC 5849) as both sides of a request compute it: the percent-encoding, the
// signature base string and the HMAC-SHA1 signature. The client signs its requests with these
// (http/signer.h); whoever plays the service checks a request's signature with them.

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace twitter
