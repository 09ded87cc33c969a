// SPDX-License-Identifier: Apache-2.0
#pragma once

// The fake's side of OAuth 1.0a: parse a request's Authorization header and recompute its
// HMAC-SHA1 signature with the known secrets over the query, form and oauth_ parameters.

#include <map>
#include <string>
#include <string_view>

#include "twitter/auth.h"

namespace httplib {
struct Request;
}

namespace fake {

struct SignatureCheck {
    bool ok = false;
    std::string nonce;
    std::multimap<std::string, std::string> params;  // the request's query and form, decoded
};

// Parses `OAuth k="v", k2="v2"` into decoded pairs; empty when it is not an OAuth header.
std::multimap<std::string, std::string> parseAuthorization(std::string_view header);

// scheme is "http" or "https"; the URL is rebuilt from it, the Host header and the path.
SignatureCheck checkSignature(const httplib::Request& req, const std::string& scheme,
                              const twitter::Auth& auth);

}  // namespace fake
