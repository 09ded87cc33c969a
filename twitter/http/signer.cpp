// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/signer.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

namespace twitter {

std::string authorizationHeader(const Auth& auth, const SignRequest& request) {
    std::vector<Param> oauth = {
        {"oauth_consumer_key", auth.consumerKey()},
        {"oauth_nonce", request.nonce},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", std::to_string(request.timestamp)},
        {"oauth_token", auth.accessToken()},
    };
    if (request.includeVersion)
        oauth.push_back({"oauth_version", "1.0"});

    std::vector<Param> all = oauth;
    // The query ends at the fragment, and a '?' inside the fragment starts none.
    const std::string_view beforeFragment =
        std::string_view(request.url).substr(0, request.url.find('#'));
    if (const auto q = beforeFragment.find('?'); q != std::string_view::npos) {
        for (auto& p : parseQuery(beforeFragment.substr(q + 1), true)) {
            all.push_back(std::move(p));
        }
    }
    all.insert(all.end(), request.formParams.begin(), request.formParams.end());

    const std::string base = signatureBaseString(request.method, request.url, all);
    oauth.push_back(
        {"oauth_signature", oauthSignature(base, auth.consumerSecret(), auth.accessSecret())});
    std::sort(oauth.begin(), oauth.end(),
              [](const Param& a, const Param& b) { return a.key < b.key; });

    std::string header = "OAuth ";
    for (std::size_t i = 0; i < oauth.size(); ++i) {
        if (i > 0)
            header += ", ";
        header += percentEncode(oauth[i].key);
        header += "=\"";
        header += percentEncode(oauth[i].value);
        header += '"';
    }
    return header;
}

Signer::Signer(Auth auth, NonceSource nonce, Clock clock)
    : auth_(std::move(auth)), nonce_(std::move(nonce)), clock_(std::move(clock)) {}

std::string Signer::header(std::string_view method, std::string_view url,
                           const std::vector<Param>& formParams) const {
    return authorizationHeader(auth_, SignRequest{std::string(method), std::string(url), formParams,
                                                  nonce_(), clock_(), true});
}

std::string Signer::randomNonce() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for the OAuth nonce");
    }
    std::string nonce =
        base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // URL-safe alphabet and no padding, so the nonce never needs escaping.
    std::erase(nonce, '=');
    std::replace(nonce.begin(), nonce.end(), '+', '-');
    std::replace(nonce.begin(), nonce.end(), '/', '_');
    return nonce;
}

std::int64_t Signer::unixTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace twitter
