// SPDX-License-Identifier: Apache-2.0
#include "twitter/stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "twitter/api_error.h"
#include "twitter/curl_handles.h"
#include "twitter/interruptible_sleep.h"
#include "twitter/oauth.h"
#include "twitter/reconnect_loop.h"
#include "twitter/service_context.h"
#include "twitter/shared_stream.h"
#include "twitter/stream_connection.h"
#include "twitter/stream_report.h"
#include "twitter/track_rule.h"

namespace twitter {

namespace {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

// How long disconnect waits for the stream's thread before leaving it to end by itself.
constexpr milliseconds kEndWait{500};

// The service's answer that it no longer serves the v1.1 stream: 403 with an HTML page (a 403
// about the request itself comes as JSON) or 410 Gone.
bool refusesV11(const Outcome& outcome) {
    if (outcome.status == 410)
        return true;
    if (outcome.status != 403)
        return false;
    const std::size_t first = outcome.errorBody.find_first_not_of(" \t\r\n");
    const bool json = outcome.contentType.find("json") != std::string::npos ||
                      (first != std::string::npos &&
                       (outcome.errorBody[first] == '{' || outcome.errorBody[first] == '['));
    return !json;
}

}  // namespace

class StreamWorker;

namespace {

// The worker whose listener this thread is in, so that a disconnect from inside the listener
// does not wait for its own thread.
thread_local const StreamWorker* currentWorker = nullptr;

struct CurrentWorker {
    explicit CurrentWorker(const StreamWorker* w) : saved(currentWorker) { currentWorker = w; }
    ~CurrentWorker() { currentWorker = saved; }
    CurrentWorker(const CurrentWorker&) = delete;
    CurrentWorker& operator=(const CurrentWorker&) = delete;
    const StreamWorker* saved;
};

}  // namespace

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
    void requestStop() {
        {
            std::lock_guard lock(waitMutex_);
            stop_.store(true, std::memory_order_release);
        }
        waitCv_.notify_all();
        sleep_.wake();
        std::lock_guard lock(multiMutex_);
        if (multi_ != nullptr)
            curl_multi_wakeup(multi_->get());
    }

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    bool onOwnThread() const { return currentWorker == this; }

    // True once the thread has ended, waiting at most `wait` for it.
    bool waitEnded(milliseconds wait) {
        std::unique_lock lock(endMutex_);
        return endCv_.wait_for(lock, wait, [&] { return ended_; });
    }

    // SharedStreamSubscriber: calls on the shared connection's thread.
    void deliver(std::string_view message) override {
        const CurrentWorker self(this);
        (void)deliverOne(message);
    }
    void hear(const StreamEvent& event, std::uint64_t seq) override {
        const CurrentWorker self(this);
        tellOwn(event, seq);
    }
    void gaveUp(const StreamGaveUp& why) override {
        {
            std::lock_guard lock(waitMutex_);
            sharedGaveUp_ = why;
        }
        waitCv_.notify_all();
    }

    std::atomic<bool> running{false};

  private:
    enum class V11End { Stopped, GaveUp, Refused };

    V11End runV11(const std::string& track, std::string& refusal);
    void runV2(const std::string& track);
    std::string subscribe(SharedStream& shared, const std::string& rule);
    bool deliverOne(std::string_view message);
    bool sleepFor(milliseconds wait);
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

bool StreamWorker::deliverOne(std::string_view message) {
    if (stopRequested())
        return false;
    std::shared_ptr<StreamListener> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = listener_;
    }
    if (!listener)
        return false;
    try {
        const std::optional<bool> goOn = listener->on_data(message);
        if (goOn == false)
            requestStop();
    } catch (const std::exception& e) {
        reportStreamLine(std::string("the listener failed on a message: ") + e.what());
    } catch (...) {
        reportStreamLine("the listener failed on a message");
    }
    return !stopRequested();
}

void StreamWorker::tellOwn(const StreamEvent& event, std::uint64_t seq) {
    std::lock_guard lock(eventsMutex_);
    if (seq != 0) {
        if (seq <= lastSeq_)
            return;  // an older event of the shared connection, overtaken
        lastSeq_ = seq;
    }
    if (!events_)
        return;
    try {
        events_->on_event(event);
    } catch (const std::exception& e) {
        reportStreamLine(std::string("the event's listener failed: ") + e.what());
    } catch (...) {
        reportStreamLine("the event's listener failed");
    }
}

bool StreamWorker::sleepFor(milliseconds wait) {
    return sleep_(
        wait, [this] { return stopRequested(); }, options_.sleep);
}

StreamWorker::V11End StreamWorker::runV11(const std::string& track, std::string& refusal) {
    ConnectionRequest request;
    request.method = "POST";
    request.url = options_.baseUrl + "/1.1/statuses/filter.json";
    request.formBody = "track=" + percentEncode(track);
    request.transfer = options_;
    request.stallTimeout = options_.stallTimeout;
    const std::function<bool()> stopped = [this] { return stopRequested(); };
    const MessageFramer::Handler onMessage = [this](std::string_view m) { return deliverOne(m); };
    const CurlMulti multi;
    {
        std::lock_guard lock(multiMutex_);
        multi_ = &multi;
    }
    struct Unregister {
        StreamWorker& w;
        ~Unregister() {
            std::lock_guard lock(w.multiMutex_);
            w.multi_ = nullptr;
        }
    } unregister{*this};

    ReconnectLoop::Family family;
    family.api = StreamApi::V11;
    family.attempt = [&](ReconnectLoop& loop) -> Outcome {
        try {
            if (options_.beforeConnect)
                options_.beforeConnect();
            if (stopRequested())
                return {};
            request.authorization = signer_.header("POST", request.url, {{"track", track}});
            return readConnection(multi, request, stopped, onMessage, [&loop] { loop.accepted(); });
        } catch (const std::exception& e) {
            // Not the service's doing (libcurl refused an option, memory ran out): a retry
            // would fail the same way.
            Outcome outcome;
            outcome.kind = Outcome::Kind::Final;
            outcome.what = std::string("cannot connect: ") + e.what();
            return outcome;
        }
    };
    family.judge = [](const Outcome& outcome) {
        return refusesV11(outcome) ? Verdict::end() : Verdict::policy();
    };
    ReconnectLoop loop(
        std::move(family), [this](const StreamEvent& e) { tell(e); },
        [this](milliseconds wait) { return sleepFor(wait); }, stopped);
    switch (loop.run()) {
        case ReconnectLoop::End::Ended:
            refusal = loop.last().what;
            return V11End::Refused;
        case ReconnectLoop::End::GaveUp:
            return V11End::GaveUp;
        case ReconnectLoop::End::Stopped:
            break;
    }
    return V11End::Stopped;
}

// Adds the stream's rule to the shared connection, trying again while the service cannot be
// reached; the rule's id, or nothing when the stream was stopped or gave up.
std::string StreamWorker::subscribe(SharedStream& shared, const std::string& rule) {
    std::string id;
    ReconnectLoop::Family family;
    family.api = StreamApi::V2;
    family.then = StreamWaiting::Then::AddRule;
    family.attempt = [&](ReconnectLoop&) -> Outcome {
        Outcome outcome;
        try {
            if (options_.beforeConnect)
                options_.beforeConnect();
            if (stopRequested())
                return outcome;
            // Not cut short by a stop: the service may have added the rule already, and only
            // the answer says which id to delete again.
            id = shared.subscribe(signer_.auth(), options_, rule, shared_from_this(),
                                  [] { return false; });
            return outcome;
        } catch (const RuleRefused& e) {
            outcome.what = e.what();
        } catch (const ApiError& e) {
            outcome.what = e.what();
            if (e.kind() == ApiError::Kind::Transport) {
                outcome.kind = Outcome::Kind::NetworkError;
                return outcome;
            }
        } catch (const std::exception& e) {
            outcome.what = std::string("cannot add the rule: ") + e.what();
        }
        outcome.kind = Outcome::Kind::Final;
        return outcome;
    };
    family.judge = [&id](const Outcome&) {
        return id.empty() ? Verdict::policy() : Verdict::end();
    };
    ReconnectLoop(
        std::move(family), [this](const StreamEvent& e) { tell(e); },
        [this](milliseconds wait) { return sleepFor(wait); }, [this] { return stopRequested(); })
        .run();
    return id;
}

void StreamWorker::runV2(const std::string& track) {
    const std::string rule = trackRule(track);
    if (rule.empty()) {
        giveUp("the query holds no word that a v2 rule could track");
        return;
    }
    SharedStream& shared = contextOf(options_.context).sharedStream();
    const std::string id = subscribe(shared, rule);
    if (id.empty())
        return;
    std::optional<StreamGaveUp> why;
    {
        std::unique_lock lock(waitMutex_);
        waitCv_.wait(lock, [&] { return stopRequested() || sharedGaveUp_.has_value(); });
        if (!stopRequested())
            why = sharedGaveUp_;
    }
    // The rule goes even after a stop: it is the app's and would outlive us.
    shared.unsubscribe(id, this, [] { return false; });
    if (why)
        tellOwn(*why);  // its lines, if any, the shared connection wrote
}

void StreamWorker::run(const std::string& track) {
    {
        const CurrentWorker self(this);
        ServiceContext& context = contextOf(options_.context);
        bool v2 = context.usesV2(ServiceContext::Family::Stream);
        if (!v2) {
            std::string refusal;
            if (runV11(track, refusal) == V11End::Refused) {
                const StreamSwitchedToV2 switched{refusal};
                // The line is the process's, written by the stream that made the switch.
                if (context.switchToV2(ServiceContext::Family::Stream))
                    reportStreamEvent(switched);
                tellOwn(switched);
                v2 = true;
            }
        }
        if (v2 && !stopRequested())
            runV2(track);
    }
    finish();
}

void StreamWorker::finish() {
    {
        std::lock_guard lock(listenerMutex_);
        listener_.reset();
    }
    {
        std::lock_guard lock(eventsMutex_);
        events_.reset();
    }
    running.store(false, std::memory_order_release);
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endCv_.notify_all();
}

struct Stream::Impl {
    std::shared_ptr<StreamWorker> worker;
    std::mutex threadMutex;  // filter, disconnect and the destructor may race for the thread
    std::thread thread;
    bool filtered = false;

    // Asks the worker to end and lets go of its thread: joined when it ends within kEndWait,
    // otherwise left to end by itself (it holds the worker, which holds all it uses).
    void end() {
        worker->requestStop();
        if (worker->onOwnThread()) {
            std::lock_guard lock(threadMutex);
            if (thread.joinable())
                thread.detach();
            return;
        }
        std::lock_guard lock(threadMutex);
        if (!thread.joinable())
            return;
        if (worker->waitEnded(kEndWait))
            thread.join();
        else
            thread.detach();
    }
};

Stream::Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
    : impl_(std::make_unique<Impl>()) {
    if (!listener)
        throw std::invalid_argument("a stream needs a listener");
    impl_->worker = std::make_shared<StreamWorker>(auth, std::move(listener), std::move(options));
}

Stream::~Stream() {
    impl_->end();
}

void Stream::filter(std::vector<std::string> track) {
    std::string phrases;
    for (const std::string& phrase : track) {
        if (!phrases.empty())
            phrases += ',';
        phrases += phrase;
    }
    std::lock_guard lock(impl_->threadMutex);
    if (impl_->filtered)
        throw std::logic_error("a stream is filtered once");
    impl_->filtered = true;
    if (impl_->worker->stopRequested())
        return;
    // Set before the thread starts, which clears it when it ends.
    impl_->worker->running.store(true, std::memory_order_release);
    try {
        impl_->thread = std::thread(
            [worker = impl_->worker, phrases = std::move(phrases)] { worker->run(phrases); });
    } catch (...) {
        impl_->worker->running.store(false, std::memory_order_release);
        throw;
    }
}

void Stream::disconnect() {
    impl_->end();
}

bool Stream::running() const {
    return impl_->worker->running.load(std::memory_order_acquire);
}

}  // namespace twitter
