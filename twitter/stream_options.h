// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a Stream is handed: the listener of its messages, the observer of its events, and its
// options.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "twitter/read_tally.h"
#include "twitter/service_options.h"
#include "twitter/stream_events.h"

namespace twitter {

// Receives the stream's messages on the stream's thread, one call at a time, in order.
class StreamListener {
  public:
    virtual ~StreamListener() = default;

    // One message's raw JSON text, without its line end. Answer true (or nothing) to go on;
    // false asks the stream to disconnect.
    virtual std::optional<bool> on_data(std::string_view raw) = 0;
};

// Sleeps `wait`, returning early (false) once `cancelled` becomes true; true when the wait ran
// out. Called on the thread that waits.
using StreamSleep =
    std::function<bool(std::chrono::milliseconds wait, const std::function<bool()>& cancelled)>;

struct StreamOptions : ServiceOptions {
    StreamOptions() { connectTimeout = std::chrono::seconds(30); }

    std::string baseUrl = "https://stream.twitter.com";
    // How long the stream waits with no bytes at all before it treats the connection as dropped:
    // three keep-alive intervals. v1.1 sends a keep-alive every 30 s; v2 one "at least every 20
    // seconds" (the filtered stream's "Handling disconnections" page, docs.x.com) and often a
    // little later, so a timeout of one interval would drop a quiet stream over and over.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(90);
    std::chrono::milliseconds v2StallTimeout = std::chrono::seconds(60);
    // Sleeps between reconnects; tests inject one that records the waits and returns at once.
    StreamSleep sleep;  // empty: a real, interruptible sleep
    // Hears the stream's events (stream_events.h); their lines on standard error are written
    // whether or not there is one.
    std::shared_ptr<StreamEvents> events;
    // Called on the stream's thread before each connection is made. Tests block in it to play a
    // name lookup that never answers.
    std::function<void()> beforeConnect;
    // Over v2, counts every post the app's connection reads while this stream is on it, and the
    // author it carries, whichever rule it matched, a rule of no stream's included: the service
    // charges them all. Streams that share one tally count a post once. Empty: not counted.
    // Nothing is counted over v1.1.
    std::shared_ptr<ReadTally> reads;
    // Over v2 the stream page reads the project's usage (GET /2/usage/tweets, project_usage.h) at
    // Run and then at most every usageInterval while a stream runs: 5 minutes stays well inside
    // the endpoint's 50 requests per 15 minutes. A reading gives up after usageTimeout.
    std::chrono::milliseconds usageInterval = std::chrono::minutes(5);
    std::chrono::milliseconds usageTimeout = std::chrono::seconds(30);
};

}  // namespace twitter
