// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/request_auth.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "twitter/oauth.h"

namespace answers {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string value(const std::multimap<std::string, std::string>& m, const std::string& key) {
    const auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

}  // namespace

std::multimap<std::string, std::string> parseAuthorization(std::string_view header) {
    std::multimap<std::string, std::string> out;
    constexpr std::string_view kScheme = "OAuth ";
    if (!header.starts_with(kScheme)) {
        return out;
    }
    header.remove_prefix(kScheme.size());
    while (!header.empty()) {
        const auto comma = header.find(',');
        const std::string_view item = trim(header.substr(0, comma));
        const auto eq = item.find('=');
        if (eq != std::string_view::npos) {
            std::string_view v = trim(item.substr(eq + 1));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                v = v.substr(1, v.size() - 2);
            }
            out.emplace(twitter::percentDecode(trim(item.substr(0, eq)), false),
                        twitter::percentDecode(v, false));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        header.remove_prefix(comma + 1);
    }
    return out;
}

SignatureCheck checkSignature(const httplib::Request& req, const std::string& scheme,
                              const twitter::Auth& auth) {
    SignatureCheck check;
    std::vector<twitter::Param> params;
    const std::string_view target = req.target;
    const auto q = target.find('?');
    if (q != std::string_view::npos) {
        for (auto& p : twitter::parseQuery(target.substr(q + 1), true)) {
            params.push_back(std::move(p));
        }
    }
    if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
        for (auto& p : twitter::parseQuery(req.body, true)) {
            params.push_back(std::move(p));
        }
    }
    for (const auto& p : params) {
        check.params.emplace(p.key, p.value);
    }

    const auto oauth = parseAuthorization(req.get_header_value("Authorization"));
    const std::string signature = value(oauth, "oauth_signature");
    check.nonce = value(oauth, "oauth_nonce");
    if (signature.empty() || check.nonce.empty() ||
        value(oauth, "oauth_consumer_key") != auth.consumerKey() ||
        value(oauth, "oauth_token") != auth.accessToken() ||
        value(oauth, "oauth_signature_method") != "HMAC-SHA1" ||
        (oauth.count("oauth_version") > 0 && value(oauth, "oauth_version") != "1.0")) {
        return check;
    }
    // The service refuses a timestamp more than a few minutes off its clock.
    const std::string timestamp = value(oauth, "oauth_timestamp");
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (timestamp.empty() || std::llabs(std::atoll(timestamp.c_str()) - now) > 300) {
        return check;
    }

    for (const auto& [k, v] : oauth) {
        if (k != "oauth_signature") {
            params.push_back({k, v});
        }
    }
    const std::string url =
        scheme + "://" + req.get_header_value("Host") + std::string(target.substr(0, q));
    const std::string base = twitter::signatureBaseString(req.method, url, params);
    check.ok =
        twitter::oauthSignature(base, auth.consumerSecret(), auth.accessSecret()) == signature;
    return check;
}

bool tokenRequestAccepted(const httplib::Request& req, const twitter::Auth& auth) {
    const std::string expected =
        "Basic " + twitter::base64Encode(twitter::percentEncode(auth.consumerKey()) + ":" +
                                         twitter::percentEncode(auth.consumerSecret()));
    return req.get_header_value("Authorization") == expected &&
           req.body == "grant_type=client_credentials" &&
           req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
}

std::string tokenAnswer(std::string_view token) {
    return "{\"token_type\":\"bearer\",\"access_token\":\"" + std::string(token) + "\"}";
}

std::string tokenRefusal() {
    return "{\"errors\":[{\"code\":99,\"label\":\"authenticity_token_error\","
           "\"message\":\"Unable to verify your credentials\"}]}";
}

bool bearerAccepted(const httplib::Request& req, std::string_view token) {
    // httplib hands header values over %-decoded once; the token's "%25" shows whether the
    // client sent it as received (one decoding left) or decoded it itself.
    return req.get_header_value("Authorization") ==
           "Bearer " + twitter::percentDecode(token, false);
}

}  // namespace answers
