// SPDX-License-Identifier: Apache-2.0
#pragma once

// The thread of one Stream (stream.h): what it runs and owns.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "twitter/auth.h"
#include "twitter/connection/interruptible_sleep.h"
#include "twitter/connection/stream_report.h"
#include "twitter/http/curl_handles.h"
#include "twitter/http/signer.h"
#include "twitter/stream_events.h"
#include "twitter/stream_options.h"
#include "twitter/v2_stream/shared_stream.h"

namespace twitter {

// Everything the stream's thread uses: connects, hands messages to the listener and events to
// the observer, and tries again as the reconnect loop says; over v2 it owns one rule of the
// shared connection. Shared between the Stream, its thread and (over v2) the shared connection,
// so that whichever lets go last ends it.
class StreamWorker : public SharedStreamSubscriber,
                     public std::enable_shared_from_this<StreamWorker> {
  public:
    StreamWorker(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
        : signer_(auth)
        , listener_(std::move(listener))
        , events_(std::move(options.events))
        , options_(std::move(options)) {}

    void run(const std::string& track);

    // Wakes the thread wherever it waits: in curl_multi_poll, in the back-off sleep, waiting on
    // the shared connection, or between two messages of one read.
    void requestStop();

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    // True on the thread whose listener or observer this worker is calling.
    bool onOwnThread() const;

    // True once the thread has ended, waiting at most `wait` for it.
    bool waitEnded(std::chrono::milliseconds wait);

    // SharedStreamSubscriber: calls on the shared connection's thread.
    void deliver(std::string_view message) override;
    void hear(const StreamEvent& event, std::uint64_t seq) override;
    void gaveUp(const StreamGaveUp& why) override {
        {
            std::lock_guard lock(waitMutex_);
            sharedGaveUp_ = why;
        }
        waitCv_.notify_all();
    }

    std::atomic<bool> running{false};

  private:
    struct Registered;
    enum class V11End { Stopped, GaveUp, Refused };

    V11End runV11(const std::string& track, std::string& refusal);
    void runV2(const std::string& track);
    std::string subscribe(SharedStream& shared, const std::string& rule);
    bool deliverOne(std::string_view message);
    bool sleepFor(std::chrono::milliseconds wait);
    // Tells the observer alone; `seq` orders the shared connection's events.
    void tellOwn(const StreamEvent& event, std::uint64_t seq = 0);
    // Writes the event's lines, then tells the observer.
    void tell(const StreamEvent& event) {
        reportStreamEvent(event);
        tellOwn(event);
    }
    void giveUp(const std::string& what) { tell(StreamGaveUp{what, 0, {}}); }
    void finish();

    Signer signer_;
    std::mutex listenerMutex_;
    std::shared_ptr<StreamListener> listener_;  // let go when the thread ends
    std::mutex eventsMutex_;                    // one event at a time, in order
    std::shared_ptr<StreamEvents> events_;      // let go when the thread ends
    std::uint64_t lastSeq_ = 0;                 // of the last shared event told
    StreamOptions options_;
    std::atomic<bool> stop_{false};
    InterruptibleSleep sleep_;
    std::mutex waitMutex_;
    std::condition_variable waitCv_;
    std::optional<StreamGaveUp> sharedGaveUp_;  // the shared connection's report, once it gave up
    std::mutex multiMutex_;
    const CurlMulti* multi_ = nullptr;  // the current connection's, while one is read
    std::mutex endMutex_;
    std::condition_variable endCv_;
    bool ended_ = false;
};

}  // namespace twitter
