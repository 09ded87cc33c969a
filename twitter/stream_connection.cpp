#include "twitter/stream_connection.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace twitter {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

// A large read buffer: at full speed many messages arrive between two polls, and every read
// costs a pass through libcurl and a callback.
constexpr long readBufferBytes = 512L * 1024;
constexpr long connectTimeoutMs = 30'000;
// Enough of an error answer's body to say what it was.
constexpr std::size_t errorBodyBytes = 300;

// The body of an error answer on one line, printable ASCII only.
std::string oneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        const bool printable = c >= ' ' && c <= '~';
        if (printable)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

template <typename Value>
void setOption(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed for option " + std::to_string(option));
}

// What the libcurl callbacks of one connection share with readConnection.
struct Transfer {
    Transfer(const std::function<bool()>& stop, CURL* e, const MessageFramer::Handler& onMessage)
        : stopRequested(stop), easy(e), framer(onMessage) {}

    const std::function<bool()>& stopRequested;
    CURL* easy;
    MessageFramer framer;
    Clock::time_point lastByte = Clock::now();
    long status = 0;  // known from the first body byte on
    std::string statusLine;
    std::string errorBody;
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

ConnectionOutcome readConnection(const CurlMulti& multi, const Signer& signer,
                                 const ConnectionRequest& request,
                                 const std::function<bool()>& stopRequested,
                                 const MessageFramer::Handler& onMessage) {
    const std::string url = request.baseUrl + "/1.1/statuses/filter.json";
    const std::string body = "track=" + percentEncode(request.track);
    const std::string agent = userAgent();
    CurlHeaders headers;
    headers.add("Authorization: " + signer.header("POST", url, {{"track", request.track}}));
    headers.add("Content-Type: application/x-www-form-urlencoded");
    headers.add("Expect:");  // no 100 Continue round trip before the body

    CurlEasy easy;
    CURL* h = easy.get();
    Transfer t(stopRequested, h, onMessage);
    char errorText[CURL_ERROR_SIZE] = {};
    setOption(h, CURLOPT_URL, url.c_str());
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(h, CURLOPT_POST, 1L);
    setOption(h, CURLOPT_POSTFIELDS, body.c_str());
    setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    setOption(h, CURLOPT_HTTPHEADER, headers.get());
    setOption(h, CURLOPT_USERAGENT, agent.c_str());
    setOption(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    setOption(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        setOption(h, CURLOPT_CAINFO, request.caFile.c_str());
    setOption(h, CURLOPT_NOSIGNAL, 1L);
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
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
        if (mc != CURLM_OK)
            return failure(Outcome::Kind::NetworkError,
                           std::string("libcurl failed: ") + curl_multi_strerror(mc));
    }
    if (stopRequested())
        return {};

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE)
            result = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    const std::string stallText = "no data for " + describeWait(request.stallTimeout);
    const std::string errorDetail = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);

    Outcome outcome;
    outcome.status = status;
    outcome.receivedData = t.receivedData;
    if (t.oversized) {
        // Not a message of the service: back off as from a network fault, so that a peer that
        // keeps sending such bytes is not asked again at once.
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what = "a message ran past " +
                       std::to_string(MessageFramer::kMaxMessageBytes / (1024 * 1024)) +
                       " MB without a line end; the connection was dropped";
    } else if (status == 200) {
        // Whatever the framer holds is a message cut off by the drop: it goes with the framer.
        outcome.kind = Outcome::Kind::Dropped;
        outcome.what =
            "the connection dropped: " + (stalled              ? stallText
                                          : result == CURLE_OK ? std::string("the service ended it")
                                                               : errorDetail);
    } else if (status != 0) {
        outcome.kind = Outcome::Kind::HttpError;
        // The body says why (a 420's is plain text); the reason phrase only when it is empty.
        outcome.what = "the service answered HTTP " + std::to_string(status);
        if (const std::string text = oneLine(t.errorBody); !text.empty())
            outcome.what += ": " + text;
        else if (const std::size_t sp = t.statusLine.find(' ', t.statusLine.find(' ') + 1);
                 sp != std::string::npos)
            outcome.what += " " + t.statusLine.substr(sp + 1);
    } else {
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what = "no answer from the service: " + (stalled ? stallText : errorDetail);
    }
    return outcome;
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
