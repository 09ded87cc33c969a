// SPDX-License-Identifier: Apache-2.0
#pragma once

// The service's filtered stream: one long-lived POST whose body is a sequence of CRLF-ended
// messages, read on a thread of the stream's own and handed to a listener one by one.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "twitter/auth.h"
#include "twitter/transfer.h"

namespace twitter {

// Receives the stream's messages on the stream's thread, one call at a time, in order.
class StreamListener {
  public:
    virtual ~StreamListener() = default;

    // One message's raw JSON text, without its line end. Answer true (or nothing) to go on;
    // false asks the stream to disconnect.
    virtual std::optional<bool> on_data(std::string_view raw) = 0;
};

struct StreamOptions : ServiceOptions {
    StreamOptions() { connectTimeout = std::chrono::seconds(30); }

    std::string baseUrl = "https://stream.twitter.com";
    // How long the stream waits with no bytes at all before it treats the connection as dropped:
    // v1.1 sends a keep-alive every 30 s, v2 one every 20 s and tells clients to reconnect after
    // 20 s of silence.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(90);
    std::chrono::milliseconds v2StallTimeout = std::chrono::seconds(20);
    // Sleeps between reconnects. Called on the stream's thread; must return early (false) once
    // `cancelled` becomes true. Tests inject one that records the waits and returns at once.
    std::function<bool(std::chrono::milliseconds wait, const std::function<bool()>& cancelled)>
        sleep;  // empty: a real, interruptible sleep
    // Told once, on the stream's thread, when the stream gives up for good (the credentials
    // refused, a rule refused): what happened, for a person, without any credential.
    std::function<void(const std::string& what)> onGiveUp;
    // Called on the stream's thread before each connection is made. Tests block in it to play a
    // name lookup that never answers.
    std::function<void()> beforeConnect;
};

class Stream {
  public:
    // No connection is made yet.
    Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options = {});
    ~Stream();  // disconnects, as disconnect does
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Starts POST /1.1/statuses/filter.json with track=<phrases joined by ','> on the stream's
    // own thread and returns at once. Call once. Once the service has refused the v1.1 stream
    // (HTTP 403 without JSON, or 410), this and every later stream of the process adds the
    // phrases as a rule of the app's one v2 stream instead (see shared_stream.h, track_rule.h),
    // and each post that the rule matches reaches the listener in the v1.1 shape (v2_post.h).
    void filter(std::vector<std::string> track);

    // Asks the stream to end, in any state, and returns within half a second: the thread is
    // waited for that long and then left to end by itself (a name lookup cannot be cut short);
    // it holds only what it owns and lets go of its connection, descriptors and listener as it
    // ends. Over v2 the stream's rule is deleted on its way out. Safe to call again, from any
    // thread, including from inside the listener's on_data.
    void disconnect();

    // True while the stream's thread is connecting, reading, waiting to reconnect or ending.
    bool running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace twitter
