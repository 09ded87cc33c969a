// SPDX-License-Identifier: Apache-2.0
// OAuth 1.0a signing: percent-encoding round trips, and the Authorization header for any
// credentials, nonce, time, method, URL and form is well formed, carries exactly the oauth_
// parameters, and its signature verifies by RFC 5849 recomputed here from scratch.

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "twitter/auth.h"
#include "twitter/http/signer.h"

namespace {

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string encode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        if (unreserved(c)) {
            out += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b / 16];
            out += kHex[b % 16];
        }
    }
    return out;
}

// %XX gives the byte; in a form '+' is a blank; anything else stays.
std::string decode(std::string_view s, bool form) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else if (form && s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

bool properlyEncoded(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (unreserved(s[i])) {
            continue;
        }
        if (s[i] != '%' || s.size() - i < 3) {
            return false;
        }
        for (const char h : {s[i + 1], s[i + 2]}) {
            if (!((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'))) {
                return false;
            }
        }
        i += 2;
    }
    return true;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// `OAuth k="v", k2="v2"`: the pairs as written (still encoded), or nothing when it is not that.
std::optional<Pairs> readHeader(std::string_view header) {
    if (!header.starts_with("OAuth ")) {
        return std::nullopt;
    }
    header.remove_prefix(6);
    Pairs pairs;
    while (true) {
        const std::size_t eq = header.find("=\"");
        if (eq == std::string_view::npos) {
            return std::nullopt;
        }
        const std::size_t close = header.find('"', eq + 2);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        pairs.emplace_back(header.substr(0, eq), header.substr(eq + 2, close - eq - 2));
        header.remove_prefix(close + 1);
        if (header.empty()) {
            return pairs;
        }
        if (!header.starts_with(", ")) {
            return std::nullopt;
        }
        header.remove_prefix(2);
    }
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

struct Url {
    std::string text;   // as the request gives it
    std::string base;   // scheme://host[:port]/path as RFC 5849 signs it
    std::string query;  // without '?'
};

std::string keep(std::string s, std::string_view refused) {
    std::erase_if(s, [&](char c) { return refused.find(c) != std::string_view::npos; });
    return s;
}

Url makeUrl(FuzzedDataProvider& in) {
    static const char* const kSchemes[] = {"http", "https", "HTTP", "HttpS"};
    const std::string scheme = kSchemes[in.ConsumeIntegralInRange<int>(0, 3)];
    std::string host = in.ConsumeRandomLengthString(16);
    std::erase_if(host, [](char c) { return !(unreserved(c) && c != '~' && c != '_'); });
    std::string port;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 1:
            port = ":80";
            break;
        case 2:
            port = ":443";
            break;
        case 3:
            port = ":" + std::to_string(in.ConsumeIntegral<std::uint16_t>());
            break;
        default:
            break;
    }
    const std::string path = keep(in.ConsumeRandomLengthString(24), "?#");
    Url url;
    url.text = scheme + "://" + host + port + (path.empty() ? "" : "/" + path);
    const bool defaultPort =
        (lower(scheme) == "http" && port == ":80") || (lower(scheme) == "https" && port == ":443");
    url.base = lower(scheme) + "://" + lower(host) + (defaultPort ? "" : port) + "/" + path;
    if (in.ConsumeBool()) {
        url.query = keep(in.ConsumeRandomLengthString(48), "#");
        url.text += "?" + url.query;
    }
    if (in.ConsumeBool()) {
        url.text += "#" + in.ConsumeRandomLengthString(8);
    }
    return url;
}

// The query's pairs, decoded as a form: split at '&', each at its first '='; empty pieces skipped.
std::vector<twitter::Param> queryPairs(std::string_view query) {
    std::vector<twitter::Param> out;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t amp = query.find('&', start);
        if (amp == std::string_view::npos) {
            amp = query.size();
        }
        const std::string_view piece = query.substr(start, amp - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            out.push_back({decode(piece.substr(0, eq), true),
                           eq == std::string_view::npos ? "" : decode(piece.substr(eq + 1), true)});
        }
        start = amp + 1;
    }
    return out;
}

std::string signature(std::string_view method, const Url& url,
                      const std::vector<twitter::Param>& params, const twitter::Auth& auth) {
    Pairs encoded;
    for (const auto& p : params) {
        encoded.emplace_back(encode(p.key), encode(p.value));
    }
    std::sort(encoded.begin(), encoded.end());
    std::string joined;
    for (const auto& [k, v] : encoded) {
        joined += (joined.empty() ? "" : "&") + k + "=" + v;
    }
    std::string upper(method);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const std::string base = upper + "&" + encode(url.base) + "&" + encode(joined);
    const std::string key = encode(auth.consumerSecret()) + "&" + encode(auth.accessSecret());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(base.data()), base.size(), digest, &length);
    unsigned char text[64] = {};
    const int n = EVP_EncodeBlock(text, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
}

// The header's grammar and its oauth_ members; returns them decoded.
std::map<std::string, std::string> checkWellFormed(const std::string& header, bool includeVersion) {
    const auto pairs = readHeader(header);
    fuzz::require(pairs.has_value(), "the header reads OAuth k=\"v\", k=\"v\" ...");
    std::map<std::string, std::string> decoded;
    std::string previous;
    for (const auto& [k, v] : *pairs) {
        fuzz::require(properlyEncoded(k) && properlyEncoded(v),
                      "every key and value is percent-encoded");
        fuzz::require(k > previous, "the members are sorted by key, each once");
        previous = k;
        decoded[decode(k, false)] = decode(v, false);
    }
    std::vector<std::string> keys;
    for (const auto& [k, v] : decoded) {
        keys.push_back(k);
    }
    std::vector<std::string> expected = {"oauth_consumer_key", "oauth_nonce",
                                         "oauth_signature",    "oauth_signature_method",
                                         "oauth_timestamp",    "oauth_token"};
    if (includeVersion) {
        expected.push_back("oauth_version");
    }
    fuzz::require(keys == expected, "the header carries exactly the oauth_ members");
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string text = in.ConsumeRandomLengthString(64);
    const std::string encoded = twitter::percentEncode(text);
    fuzz::require(encoded == encode(text), "percentEncode keeps A-Z a-z 0-9 - . _ ~ alone");
    fuzz::require(twitter::percentDecode(encoded, false) == text &&
                      twitter::percentDecode(encoded, true) == text,
                  "decoding the encoding gives the text back");
    fuzz::require(twitter::percentDecode(text, false) == decode(text, false) &&
                      twitter::percentDecode(text, true) == decode(text, true),
                  "percentDecode decodes %XX, and + in a form");

    std::vector<twitter::Param> form;
    for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
        form.push_back({in.ConsumeRandomLengthString(12), in.ConsumeRandomLengthString(12)});
    }
    fuzz::require(twitter::parseQuery(twitter::encodeQuery(form), false) == form &&
                      twitter::parseQuery(twitter::encodeQuery(form), true) == form,
                  "parameters survive encodeQuery and parseQuery");

    const twitter::Auth auth =
        twitter::Auth(in.ConsumeRandomLengthString(32), in.ConsumeRandomLengthString(32))
            .withAccessToken(in.ConsumeRandomLengthString(32), in.ConsumeRandomLengthString(32));
    twitter::SignRequest request;
    request.method = in.ConsumeRandomLengthString(6);
    request.nonce = in.ConsumeRandomLengthString(44);
    request.timestamp = in.ConsumeIntegral<std::int64_t>();
    request.includeVersion = in.ConsumeBool();
    request.formParams = form;

    if (in.ConsumeBool()) {
        // Any URL: refused for want of a scheme, or signed into a well-formed header.
        request.url = in.ConsumeRandomLengthString(64);
        try {
            checkWellFormed(twitter::authorizationHeader(auth, request), request.includeVersion);
        } catch (const std::invalid_argument&) {
            fuzz::require(request.url.find("://") == std::string::npos,
                          "only a URL without a scheme is refused");
        }
        return 0;
    }

    const Url url = makeUrl(in);
    request.url = url.text;
    const std::string header = twitter::authorizationHeader(auth, request);
    const auto members = checkWellFormed(header, request.includeVersion);
    fuzz::require(members.at("oauth_consumer_key") == auth.consumerKey() &&
                      members.at("oauth_token") == auth.accessToken() &&
                      members.at("oauth_nonce") == request.nonce &&
                      members.at("oauth_timestamp") == std::to_string(request.timestamp) &&
                      members.at("oauth_signature_method") == "HMAC-SHA1" &&
                      (!request.includeVersion || members.at("oauth_version") == "1.0"),
                  "the members carry the key, token, nonce and time as given");

    std::vector<twitter::Param> signedParams;
    for (const auto& [k, v] : members) {
        if (k != "oauth_signature") {
            signedParams.push_back({k, v});
        }
    }
    for (auto& p : queryPairs(url.query)) {
        signedParams.push_back(std::move(p));
    }
    signedParams.insert(signedParams.end(), form.begin(), form.end());
    fuzz::require(
        members.at("oauth_signature") == signature(request.method, url, signedParams, auth),
        "the signature is HMAC-SHA1 over the RFC 5849 base string");

    if (request.includeVersion) {
        const twitter::Signer signer(
            auth, [&] { return request.nonce; }, [&] { return request.timestamp; });
        fuzz::require(signer.header(request.method, request.url, form) == header,
                      "the signer gives the same header");
    }
    return 0;
}
