// SPDX-License-Identifier: Apache-2.0
#pragma once

// The service's filtered stream: one long-lived POST whose body is a sequence of CRLF-ended
// messages, read on a thread of the stream's own and handed to a listener one by one; what it does
// meanwhile (connects, waits, gives up) goes to its events' observer (stream_options.h).

#include <memory>
#include <string>
#include <vector>

#include "twitter/auth.h"
#include "twitter/stream_options.h"

namespace twitter {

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
    // phrases as a rule of the app's one v2 stream instead (see v2_stream/shared_stream.h and
    // track_rule.h), and each post that the rule matches reaches the listener in the v1.1 shape
    // (reshape/v2_post.h).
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
