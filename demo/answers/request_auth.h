// SPDX-License-Identifier: Apache-2.0
#pragma once

// The service's side of its three kinds of authorisation, for a loopback server (cpp-httplib):
// OAuth 1.0a user context (parse a request's Authorization header and recompute its HMAC-SHA1
// signature with the known secrets over the query, form and oauth_ parameters), the Basic
// credentials that buy the app-only bearer token, and the bearer token itself.

#include <map>
#include <string>
#include <string_view>

#include "twitter/auth.h"

namespace httplib {
struct Request;
}

namespace answers {

struct SignatureCheck {
    bool ok = false;
    std::string nonce;  // a nonce seen before is a replay, which the service refuses
    std::multimap<std::string, std::string> params;  // the request's query and form, decoded
};

// Parses `OAuth k="v", k2="v2"` into decoded pairs; empty when it is not an OAuth header.
std::multimap<std::string, std::string> parseAuthorization(std::string_view header);

// Checks the request's OAuth 1.0a signature against `auth`, and that its timestamp is within
// five minutes of this clock. `scheme` is "http" or "https"; the URL is rebuilt from it, the
// Host header and the path.
SignatureCheck checkSignature(const httplib::Request& req, const std::string& scheme,
                              const twitter::Auth& auth);

// POST /oauth2/token as the service takes it: Basic base64(key ":" secret), both
// percent-encoded, and the form grant_type=client_credentials.
bool tokenRequestAccepted(const httplib::Request& req, const twitter::Auth& auth);
// Its answers: the token, and the refusal of credentials it cannot verify (HTTP 403).
std::string tokenAnswer(std::string_view token);
std::string tokenRefusal();

// The request carries `Authorization: Bearer <token>` exactly as the token was handed out.
bool bearerAccepted(const httplib::Request& req, std::string_view token);

}  // namespace answers
