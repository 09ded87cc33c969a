// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/stream_connection.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "twitter/connection/reconnect_policy.h"

namespace twitter {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

// A large read buffer: at full speed many messages arrive between two polls, and every read
// costs a pass through libcurl and a callback.
constexpr long readBufferBytes = 512L * 1024;
// Enough of an error answer's body to read the service's problem from it, and to say in a line
// what it was.
constexpr std::size_t errorBodyBytes = 4096;
constexpr std::size_t errorLineBytes = 300;

// The body of an error answer on one line, printable ASCII only.
std::string oneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        const bool printable = c >= ' ' && c <= '~';
        if (printable) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// What the libcurl callbacks of one connection share with readConnection.
struct Transfer {
    Transfer(const std::function<bool()>& stop, CURL* e, const MessageFramer::Handler& onMessage,
             const std::function<void()>& accepted)
        : stopRequested(stop), onAccepted(accepted), easy(e), framer(onMessage) {}

    const std::function<bool()>& stopRequested;
    const std::function<void()>& onAccepted;
    CURL* easy;
    MessageFramer framer;
    Clock::time_point lastByte = Clock::now();
    long status = 0;  // known from the first body byte on
    std::string statusLine;
    std::string errorBody;
    std::string contentType;
    bool receivedData = false;
    bool oversized = false;  // a message grew past MessageFramer::kMaxMessageBytes
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t.lastByte = Clock::now();
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // Each answer (a 100 Continue comes first) starts afresh.
        t.statusLine = oneLine(line);
        t.status = 0;
        t.errorBody.clear();
        t.contentType.clear();
    } else if (line.size() > 13 && (line[0] == 'C' || line[0] == 'c') &&
               (line.substr(1, 12) == "ontent-Type:" || line.substr(1, 12) == "ontent-type:")) {
        t.contentType = oneLine(line.substr(13));
        t.contentType.erase(0, t.contentType.find_first_not_of(' '));
    } else if (line == "\r\n" || line == "\n") {
        // The end of an answer's headers (a 100 Continue's too).
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200 && t.onAccepted)
            t.onAccepted();
    }
    return bytes;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t.lastByte = Clock::now();
    if (t.stopRequested())
        return 0;  // fewer bytes than given: libcurl ends the transfer
    if (t.status == 0)
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status != 200) {
        // An error answer's body is plain text about the error, never messages.
        t.errorBody.append(
            data, std::min(bytes, errorBodyBytes - std::min(errorBodyBytes, t.errorBody.size())));
        return bytes;
    }
    t.receivedData = true;
    if (!t.framer.feed(std::string_view(data, bytes)))
        return 0;
    if (t.framer.pendingBytes() > MessageFramer::kMaxMessageBytes) {
        t.oversized = true;
        return 0;
    }
    return bytes;
}

Outcome failure(Outcome::Kind kind, std::string what) {
    Outcome outcome;
    outcome.kind = kind;
    outcome.what = std::move(what);
    return outcome;
}

}  // namespace

ConnectionOutcome classifyConnection(const ConnectionEnd& end) {
    const std::string stallText = "no data for " + describeWait(end.stallTimeout);
    Outcome outcome;
    outcome.status = end.status;
    outcome.receivedData = end.receivedData;
    outcome.stalled = end.stalled;
    if (end.stalled)
        outcome.stallTimeout = end.stallTimeout;
    if (const std::size_t sp = end.statusLine.find(' ', end.statusLine.find(' ') + 1);
        end.status != 0 && sp != std::string::npos)
        outcome.statusText = end.statusLine.substr(sp + 1);
    if (end.oversized) {
        // Not a message of the service: back off as from a network fault, so that a peer that
        // keeps sending such bytes is not asked again at once.
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what =
            "a message ran past " +
            std::to_string(MessageFramer::kMaxMessageBytes / (std::size_t{1024} * 1024)) +
            " MB without a line end; the connection was dropped";
    } else if (end.status == 200) {
        // Whatever the framer holds is a message cut off by the drop: it goes with the framer.
        outcome.kind = Outcome::Kind::Dropped;
        outcome.what = "the connection dropped: " + (end.stalled ? stallText
                                                     : !end.transferFailed
                                                         ? std::string("the service ended it")
                                                         : end.errorDetail);
    } else if (end.status != 0) {
        outcome.kind =
            ReconnectPolicy::isFinal(end.status) ? Outcome::Kind::Final : Outcome::Kind::HttpError;
        outcome.errorBody = end.errorBody;
        outcome.contentType = end.contentType;
        // The body says why (a 420's is plain text); the reason phrase only when it is empty.
        outcome.what = "the service answered HTTP " + std::to_string(end.status);
        if (const std::string text =
                oneLine(std::string_view(end.errorBody).substr(0, errorLineBytes));
            !text.empty()) {
            outcome.what += ": " + text;
        } else if (!outcome.statusText.empty()) {
            outcome.what += ' ' + outcome.statusText;
        }
    } else {
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what = "no answer from the service: " + (end.stalled ? stallText : end.errorDetail);
    }
    return outcome;
}

ConnectionOutcome readConnection(const CurlMulti& multi, const ConnectionRequest& request,
                                 const std::function<bool()>& stopRequested,
                                 const MessageFramer::Handler& onMessage,
                                 const std::function<void()>& onAccepted) {
    CurlHeaders headers;
    headers.add("Authorization: " + request.authorization);
    if (request.method == "POST")
        headers.add("Content-Type: application/x-www-form-urlencoded");
    headers.add("Expect:");  // no 100 Continue round trip before the body

    CurlEasy easy;
    CURL* h = easy.get();
    Transfer t(stopRequested, h, onMessage, onAccepted);
    char errorText[CURL_ERROR_SIZE] = {};
    setUpTransfer(h, request.transfer);
    setOption(h, CURLOPT_URL, request.url.c_str());
    if (request.method == "POST") {
        setOption(h, CURLOPT_POST, 1L);
        setOption(h, CURLOPT_POSTFIELDS, request.formBody.c_str());
        setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.formBody.size()));
    } else {
        setOption(h, CURLOPT_HTTPGET, 1L);
    }
    setOption(h, CURLOPT_HTTPHEADER, headers.get());
    setOption(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    setOption(h, CURLOPT_TCP_KEEPALIVE, 1L);
    setOption(h, CURLOPT_BUFFERSIZE, readBufferBytes);
    setOption(h, CURLOPT_ERRORBUFFER, errorText);
    setOption(h, CURLOPT_HEADERFUNCTION, &onHeader);
    setOption(h, CURLOPT_HEADERDATA, &t);
    setOption(h, CURLOPT_WRITEFUNCTION, &onBody);
    setOption(h, CURLOPT_WRITEDATA, &t);

    const CurlMultiTransfer transfer(multi, easy);
    bool stalled = false;
    int active = 1;
    for (;;) {
        if (stopRequested())
            return {};
        CURLMcode mc = curl_multi_perform(multi.get(), &active);
        if (mc == CURLM_OK && active == 0)
            break;
        const auto idle = Clock::now() - t.lastByte;
        if (mc == CURLM_OK && idle >= request.stallTimeout) {
            stalled = true;
            break;
        }
        // Sleep until a socket is ready, the stall deadline, libcurl's own next timer (which
        // curl_multi_poll honours by itself), or curl_multi_wakeup from another thread.
        const auto untilStall = std::chrono::ceil<milliseconds>(request.stallTimeout - idle);
        const int timeoutMs = static_cast<int>(std::clamp<long long>(untilStall.count(), 1, 1000));
        if (mc == CURLM_OK)
            mc = curl_multi_poll(multi.get(), nullptr, 0, timeoutMs, nullptr);
        if (mc != CURLM_OK) {
            return failure(Outcome::Kind::NetworkError,
                           std::string("libcurl failed: ") + curl_multi_strerror(mc));
        }
    }
    if (stopRequested())
        return {};

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE)
            result = msg->data.result;
    }
    ConnectionEnd end;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &end.status);
    end.stalled = stalled;
    end.oversized = t.oversized;
    end.transferFailed = result != CURLE_OK;
    end.errorDetail = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    end.statusLine = t.statusLine;
    end.errorBody = t.errorBody;
    end.contentType = t.contentType;
    end.receivedData = t.receivedData;
    end.stallTimeout = request.stallTimeout;
    return classifyConnection(end);
}

ReconnectPolicy::Wait waitAfter(ReconnectPolicy& policy, const ConnectionOutcome& outcome) {
    if (outcome.status == 200)
        policy.accepted();
    if (outcome.receivedData)
        policy.receivedData();
    switch (outcome.kind) {
        case Outcome::Kind::Dropped:
            return policy.dropped();
        case Outcome::Kind::HttpError:
        case Outcome::Kind::Final:
            return policy.httpError(outcome.status);
        case Outcome::Kind::NetworkError:
        case Outcome::Kind::Stopped:
            break;
    }
    return policy.networkError();
}

std::string describeWait(milliseconds wait) {
    const long long ms = wait.count();
    if (ms < 1000)
        return std::to_string(ms) + " ms";
    if (ms % 60'000 == 0)
        return std::to_string(ms / 60'000) + " min";
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace twitter
