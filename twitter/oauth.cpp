// SPDX-License-Identifier: Apache-2.0
#include "twitter/oauth.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "textio/hex.h"

namespace twitter {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string base64(const unsigned char* data, std::size_t size) {
    std::string out(4 * ((size + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// scheme://host[:port]/path with scheme and host in lower case and a default port dropped
// (RFC 5849 section 3.4.1.2).
std::string normalizedBaseUrl(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        throw std::invalid_argument("URL without a scheme");
    const std::string scheme = toLower(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const auto pathStart = rest.find('/');
    std::string authority = toLower(rest.substr(0, pathStart));
    const std::string_view path =
        pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
    if ((scheme == "http" && authority.ends_with(":80")) ||
        (scheme == "https" && authority.ends_with(":443"))) {
        authority.erase(authority.rfind(':'));
    }
    return scheme + "://" + authority + std::string(path);
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, bool formEncoded) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int hi = textio::hexDigitValue(text[i + 1]);
            const int lo = textio::hexDigitValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (formEncoded && c == '+') ? ' ' : c;
    }
    return out;
}

std::vector<Param> parseQuery(std::string_view query, bool formEncoded) {
    std::vector<Param> params;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            params.push_back({percentDecode(pair.substr(0, eq), formEncoded),
                              eq == std::string_view::npos
                                  ? std::string()
                                  : percentDecode(pair.substr(eq + 1), formEncoded)});
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

std::string encodeQuery(const std::vector<Param>& params) {
    std::string out;
    for (const auto& p : params) {
        if (!out.empty())
            out += '&';
        out += percentEncode(p.key);
        out += '=';
        out += percentEncode(p.value);
    }
    return out;
}

std::string signatureBaseString(std::string_view method, std::string_view baseUrl,
                                const std::vector<Param>& params) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(params.size());
    for (const auto& p : params)
        encoded.emplace_back(percentEncode(p.key), percentEncode(p.value));
    std::sort(encoded.begin(), encoded.end());
    std::string normalized;
    for (const auto& [k, v] : encoded) {
        if (!normalized.empty())
            normalized += '&';
        normalized += k;
        normalized += '=';
        normalized += v;
    }
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return upper + '&' + percentEncode(normalizedBaseUrl(baseUrl)) + '&' +
           percentEncode(normalized);
}

std::string base64Encode(std::string_view bytes) {
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string hmacSha1Base64(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(),
             &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA1 failed");
    }
    return base64(digest.data(), length);
}

std::string oauthSignature(std::string_view baseString, std::string_view consumerSecret,
                           std::string_view tokenSecret) {
    const std::string key = percentEncode(consumerSecret) + '&' + percentEncode(tokenSecret);
    return hmacSha1Base64(key, baseString);
}

}  // namespace twitter
