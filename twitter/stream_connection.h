#pragma once

// One connection of the filtered stream: the signed POST /1.1/statuses/filter.json, read until
// it ends, stalls or is stopped. Whether and when to connect again is the caller's business.

#include <chrono>
#include <functional>
#include <string>

#include "twitter/curl_handles.h"
#include "twitter/message_framer.h"
#include "twitter/oauth.h"

namespace twitter {

struct ConnectionRequest {
    std::string baseUrl;
    std::string track;   // phrases joined by ',', as typed
    std::string caFile;  // empty: the system's store
    std::chrono::milliseconds stallTimeout;
};

// How one connection ended.
struct ConnectionOutcome {
    enum class Kind {
        Stopped,       // stopRequested() turned true
        Dropped,       // a 200 answer ended, broke off or stalled
        NetworkError,  // no answer: DNS, connect, TLS, reset or stall before the status line
        HttpError,     // an answer other than 200
    };
    Kind kind = Kind::Stopped;
    long status = 0;            // the answer's HTTP status; 0 when there was none
    std::string what;           // what happened, for a line on standard error; no credential
    bool receivedData = false;  // a 200 answer's body brought bytes (keep-alives count)
};

// Reads one connection on `multi`, handing each complete message of a 200 answer to onMessage,
// until the connection ends, no byte comes for stallTimeout, onMessage answers false, or
// stopRequested() holds (checked whenever `multi` wakes, and curl_multi_wakeup wakes it). A
// message cut off by the end is never handed on. Failures of the service or the network are
// outcomes, not exceptions.
ConnectionOutcome readConnection(const CurlMulti& multi, const Signer& signer,
                                 const ConnectionRequest& request,
                                 const std::function<bool()>& stopRequested,
                                 const MessageFramer::Handler& onMessage);

// A wait as the stream's lines on standard error write it: "250 ms", "5 s", "2 min".
std::string describeWait(std::chrono::milliseconds wait);

}  // namespace twitter
