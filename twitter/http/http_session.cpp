// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/http_session.h"

#include <cctype>

#include "twitter/answers/service_error.h"

namespace twitter {
namespace {

// The value of header line `line` when its name is `name` (compared without case), else empty.
std::string_view headerValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':')
        return {};
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return {};
    }
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return value;
}

// A connection that was made and then lost, or an answer that did not come in time: asked again,
// the same request may well be answered. A name that does not resolve, a refused connection or a
// peer that TLS does not trust is none of these.
bool lostConnection(CURLcode rc) {
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:  // the connect or the whole request timed out
        case CURLE_GOT_NOTHING:         // closed before any byte of an answer
        case CURLE_PARTIAL_FILE:        // closed in the middle of the answer's body
        case CURLE_SEND_ERROR:          // reset while sending
        case CURLE_RECV_ERROR:          // reset while receiving
        case CURLE_HTTP2:               // HTTP/2 framing failed (GOAWAY, say)
        case CURLE_HTTP2_STREAM:        // the request's HTTP/2 stream was reset
            return true;
        default:
            return false;
    }
}

}  // namespace

HttpSession::HttpSession(ServiceOptions options, std::chrono::milliseconds requestTimeout,
                         std::function<bool()> cancelled)
    : cancelled_(std::move(cancelled)) {
    CURL* h = easy_.get();
    setUpTransfer(h, options);
    setOption(h, CURLOPT_TIMEOUT_MS, static_cast<long>(requestTimeout.count()));
    setOption(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode; pages are large
    setOption(h, CURLOPT_ERRORBUFFER, errorText_);
    setOption(h, CURLOPT_WRITEFUNCTION, &HttpSession::onBody);
    setOption(h, CURLOPT_HEADERFUNCTION, &HttpSession::onHeader);
    if (cancelled_) {
        setOption(h, CURLOPT_XFERINFOFUNCTION, &HttpSession::onProgress);
        setOption(h, CURLOPT_XFERINFODATA, static_cast<void*>(this));
        setOption(h, CURLOPT_NOPROGRESS, 0L);
    }
}

std::size_t HttpSession::onBody(char* data, std::size_t size, std::size_t count, void* answer) {
    static_cast<HttpAnswer*>(answer)->body.append(data, size * count);
    return size * count;
}

std::size_t HttpSession::onHeader(char* data, std::size_t size, std::size_t count, void* answer) {
    auto& a = *static_cast<HttpAnswer*>(answer);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {  // each answer (a 100 Continue comes first) starts afresh
        a.contentType.clear();
        a.rateLimitReset.clear();
    } else if (const auto type = headerValue(line, "content-type"); !type.empty()) {
        a.contentType = type;
    } else if (const auto reset = headerValue(line, "x-rate-limit-reset"); !reset.empty()) {
        a.rateLimitReset = reset;
    }
    return size * count;
}

int HttpSession::onProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpSession*>(session)->cancelled_() ? 1 : 0;
}

HttpAnswer HttpSession::send(const HttpRequest& request, std::string_view endpoint) {
    CurlHeaders headers;
    if (!request.authorization.empty())
        headers.add("Authorization: " + request.authorization);
    if (!request.contentType.empty())
        headers.add("Content-Type: " + request.contentType);
    headers.add("Expect:");  // no 100 Continue round trip before a body
    headers_ = std::move(headers);

    HttpAnswer answer;
    CURL* h = easy_.get();
    setOption(h, CURLOPT_URL, request.url.c_str());
    if (request.method == "POST") {
        setOption(h, CURLOPT_POST, 1L);
        setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        setOption(h, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    } else {
        setOption(h, CURLOPT_HTTPGET, 1L);
    }
    setOption(h, CURLOPT_HTTPHEADER, headers_.get());
    setOption(h, CURLOPT_WRITEDATA, &answer);
    setOption(h, CURLOPT_HEADERDATA, &answer);
    errorText_[0] = '\0';
    const CURLcode rc = curl_easy_perform(h);
    setOption(h, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    setOption(h, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    if (rc != CURLE_OK) {
        const std::string detail = errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(rc);
        throw transportError(endpoint, detail, lostConnection(rc));
    }
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK)
        throw transportError(endpoint, "no HTTP status");
    return answer;
}

}  // namespace twitter
