// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a stream tells about itself besides its messages: that it is connected, what it waits
// for and why, that it moved to API v2, that it gave up. Standard error is one listener
// (connection/stream_report.h); the window is another.

#include <chrono>
#include <string>
#include <variant>

namespace twitter {

enum class StreamApi { V11, V2 };

// The service took the stream's first connection: messages may come from now on.
struct StreamConnected {
    StreamApi api = StreamApi::V11;
};

// The service took a connection again after the last one dropped or was refused.
struct StreamReconnected {
    StreamApi api = StreamApi::V11;
    int attempts = 0;  // tries that failed since the last connection
};

// The stream waits before it tries again.
struct StreamWaiting {
    enum class Why {
        Dropped,             // an accepted connection ended
        Stalled,             // an accepted connection sent no byte for the stall timeout
        NoAnswer,            // no answer at all: DNS, connect, TLS, reset
        Refused,             // an answer other than 200
        TooManyConnections,  // v2: the app's one connection is taken
        TokenRefused,        // v2: the bearer token was refused; a new one is fetched at once
    };
    // What is tried again: the stream's connection, or (v2) adding the stream's rule.
    enum class Then { Reconnect, AddRule };

    Why why = Why::NoAnswer;
    Then then = Then::Reconnect;
    StreamApi api = StreamApi::V11;
    long status = 0;                    // the answer's HTTP status; 0 without one
    std::string statusText;             // the status line's reason phrase, as the service sent it
    std::string what;                   // the whole account, in the service's words; no credential
    std::chrono::milliseconds wait{0};  // 0: at once
    int attempt = 0;                    // tries that failed in a row, this one included
    std::chrono::milliseconds stallTimeout{0};  // Stalled: how long nothing came
};

// Every later stream of the process speaks v2; this one goes on there. `reason` is what the
// service answered the v1.1 stream.
struct StreamSwitchedToV2 {
    std::string reason;
};

// The stream ended for good. `what` is the report for a person, without any credential.
struct StreamGaveUp {
    std::string what;
    long status = 0;  // the stream's last answer, when an answer ended it
    std::string statusText;
};

using StreamEvent = std::variant<StreamConnected, StreamReconnected, StreamWaiting,
                                 StreamSwitchedToV2, StreamGaveUp>;

// Hears one stream's events, one call at a time, in order: on the stream's thread, or (over v2)
// on the shared connection's for what befalls that connection. Must return soon and should not
// throw: a failure it throws is reported on standard error and goes no further.
class StreamEvents {
  public:
    virtual ~StreamEvents() = default;
    virtual void on_event(const StreamEvent& event) = 0;
};

}  // namespace twitter
