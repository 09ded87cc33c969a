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
    // How long the stream waits with no bytes at all before it treats the connection as dropped.
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(90);
    // Sleeps between reconnects. Called on the stream's thread; must return early (false) once
    // `cancelled` becomes true. Tests inject one that records the waits and returns at once.
    std::function<bool(std::chrono::milliseconds wait, const std::function<bool()>& cancelled)>
        sleep;  // empty: a real, interruptible sleep
};

class Stream {
  public:
    // No connection is made yet.
    Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options = {});
    ~Stream();  // disconnects and waits for the thread (which disconnect makes prompt)
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Starts POST /1.1/statuses/filter.json with track=<phrases joined by ','> on the stream's
    // own thread and returns at once. Call once.
    void filter(std::vector<std::string> track);

    // Ends the connection and the thread promptly, in any state. Safe to call again, from any
    // thread, including from inside the listener's on_data.
    void disconnect();

    // True while the stream's thread is connecting, reading or waiting to reconnect.
    bool running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace twitter
