// SPDX-License-Identifier: Apache-2.0
#pragma once

// One connection of a stream: one long-lived request, read until it ends, stalls or is stopped.
// Whether and when to connect again is the caller's business.

#include <chrono>
#include <functional>
#include <string>

#include "twitter/connection/message_framer.h"
#include "twitter/connection/reconnect_policy.h"
#include "twitter/http/curl_handles.h"
#include "twitter/http/transfer.h"

namespace twitter {

struct ConnectionRequest {
    std::string method = "GET";  // GET or POST
    std::string url;             // with its query
    std::string authorization;   // the Authorization header's value
    std::string formBody;        // POST only: an application/x-www-form-urlencoded body
    ServiceOptions transfer;
    std::chrono::milliseconds stallTimeout{90'000};
};

// How one connection ended.
struct ConnectionOutcome {
    enum class Kind {
        Stopped,       // stopRequested() turned true
        Dropped,       // a 200 answer ended, broke off or stalled
        NetworkError,  // no answer: DNS, connect, TLS, reset or stall before the status line
        HttpError,     // an answer other than 200 that a later attempt may get past
        Final,         // an answer other than 200 that no retry can mend (ReconnectPolicy::isFinal)
    };
    Kind kind = Kind::Stopped;
    long status = 0;         // the answer's HTTP status; 0 when there was none
    std::string statusText;  // the status line's reason phrase ("Enhance Your Calm"), as sent
    bool stalled = false;    // no byte came for the stall timeout
    std::chrono::milliseconds stallTimeout{0};  // the stall timeout, when one stalled it
    std::string what;           // what happened, for a line on standard error; no credential
    bool receivedData = false;  // a 200 answer's body brought bytes (keep-alives count)
    std::string errorBody;      // the start of an error answer's body (4 KiB), as sent
    std::string contentType;    // an error answer's Content-Type, as sent
};

// What the reader saw when a connection's transfer ended, before it was judged.
struct ConnectionEnd {
    long status = 0;              // 0: no status line came
    bool stalled = false;         // no byte for stallTimeout
    bool oversized = false;       // a message grew past MessageFramer::kMaxMessageBytes
    bool transferFailed = false;  // libcurl reported an error (reset, TLS, timeout, ...)
    std::string errorDetail;      // libcurl's words for it
    std::string statusLine;       // "HTTP/1.1 503 Service Unavailable"
    std::string errorBody;        // the start of a non-200 answer's body
    std::string contentType;
    bool receivedData = false;
    std::chrono::milliseconds stallTimeout{90'000};
};

// Judges a finished connection: drop, stall, network error, HTTP error or final refusal, with the
// line that says so. Pure, so that every case is a row of a table test.
ConnectionOutcome classifyConnection(const ConnectionEnd& end);

// How long to wait before connecting again after `outcome`, as `policy` says (it learns from the
// outcome whether the service accepted the request and whether data flowed); empty: give up.
ReconnectPolicy::Wait waitAfter(ReconnectPolicy& policy, const ConnectionOutcome& outcome);

// Reads one connection on `multi`, telling onAccepted (when given) once the headers of a 200
// answer are in, handing each complete message of a 200 answer to onMessage,
// until the connection ends, no byte comes for stallTimeout, onMessage answers false, or
// stopRequested() holds (checked whenever `multi` wakes, and curl_multi_wakeup wakes it). A
// message cut off by the end is never handed on. Failures of the service or the network are
// outcomes, not exceptions.
ConnectionOutcome readConnection(const CurlMulti& multi, const ConnectionRequest& request,
                                 const std::function<bool()>& stopRequested,
                                 const MessageFramer::Handler& onMessage,
                                 const std::function<void()>& onAccepted = {});

// A wait as the stream's lines on standard error write it: "250 ms", "5 s", "2 min".
std::string describeWait(std::chrono::milliseconds wait);

}  // namespace twitter
