// SPDX-License-Identifier: Apache-2.0
#include "twitter/stream.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "twitter/api_error.h"
#include "twitter/curl_handles.h"
#include "twitter/oauth.h"
#include "twitter/reconnect_policy.h"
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

// Everything the stream's thread uses: connects, hands messages to the listener, and after each
// failure asks the policy how long to wait; over v2 it owns one rule of the shared connection.
// Shared between the Stream, its thread and (over v2) the shared connection, so that whichever
// lets go last ends it.
class StreamWorker : public SharedStreamSubscriber,
                     public std::enable_shared_from_this<StreamWorker> {
  public:
    StreamWorker(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
        : signer_(auth), listener_(std::move(listener)), options_(std::move(options)) {}

    void run(const std::string& track);

    // Wakes the thread wherever it waits: in curl_multi_poll, in the back-off sleep, waiting on
    // the shared connection, or between two messages of one read.
    void requestStop() {
        {
            std::lock_guard lock(waitMutex_);
            stop_.store(true, std::memory_order_release);
        }
        waitCv_.notify_all();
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
    void gaveUp(const std::string& why) override {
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
    bool deliverOne(std::string_view message);
    bool sleepFor(milliseconds wait);
    void giveUp(const std::string& what);
    void finish();

    Signer signer_;
    std::mutex listenerMutex_;
    std::shared_ptr<StreamListener> listener_;  // let go when the thread ends
    StreamOptions options_;
    std::atomic<bool> stop_{false};
    std::mutex waitMutex_;
    std::condition_variable waitCv_;
    std::string sharedGaveUp_;  // the shared connection's reason, once it gave up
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

bool StreamWorker::sleepFor(milliseconds wait) {
    const std::function<bool()> cancelled = [this] { return stopRequested(); };
    if (options_.sleep)
        return options_.sleep(wait, cancelled);
    std::unique_lock lock(waitMutex_);
    return !waitCv_.wait_for(lock, wait, cancelled);
}

void StreamWorker::giveUp(const std::string& what) {
    if (options_.onGiveUp) {
        try {
            options_.onGiveUp(what);
        } catch (const std::exception& e) {
            reportStreamLine(std::string("the give-up report failed: ") + e.what());
        }
    }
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

    ReconnectPolicy policy;
    while (!stopRequested()) {
        Outcome outcome;
        try {
            if (options_.beforeConnect)
                options_.beforeConnect();
            if (stopRequested())
                break;
            request.authorization = signer_.header("POST", request.url, {{"track", track}});
            outcome = readConnection(multi, request, stopped, onMessage);
        } catch (const std::exception& e) {
            // Not the service's doing (libcurl refused an option, memory ran out): a retry
            // would fail the same way.
            const std::string what = std::string("cannot connect: ") + e.what();
            reportStreamLine(what + "; giving up");
            giveUp(what);
            return V11End::GaveUp;
        }
        if (outcome.kind == Outcome::Kind::Stopped || stopRequested())
            break;
        if (refusesV11(outcome)) {
            refusal = outcome.what;
            return V11End::Refused;
        }
        const ReconnectPolicy::Wait wait = reportedWaitAfter(policy, outcome);
        if (!wait) {
            giveUp(outcome.what);
            return V11End::GaveUp;
        }
        if (wait->count() > 0 && !sleepFor(*wait))
            break;
    }
    return V11End::Stopped;
}

void StreamWorker::runV2(const std::string& track) {
    const std::string rule = trackRule(track);
    if (rule.empty()) {
        const std::string what = "the query holds no word that a v2 rule could track";
        reportStreamLine(what + "; giving up");
        giveUp(what);
        return;
    }
    SharedStream& shared = contextOf(options_.context).sharedStream();
    ReconnectPolicy policy;
    std::string id;
    while (!stopRequested()) {
        try {
            if (options_.beforeConnect)
                options_.beforeConnect();
            if (stopRequested())
                return;
            // Not cut short by a stop: the service may have added the rule already, and only the
            // answer says which id to delete again.
            id = shared.subscribe(signer_.auth(), options_, rule, shared_from_this(),
                                  [] { return false; });
            break;
        } catch (const RuleRefused& e) {
            reportStreamLine(std::string(e.what()) + "; giving up");
            giveUp(e.what());
            return;
        } catch (const ApiError& e) {
            if (stopRequested())
                return;
            if (e.kind() != ApiError::Kind::Transport) {
                reportStreamLine(std::string(e.what()) + "; giving up");
                giveUp(e.what());
                return;
            }
            const milliseconds wait = *policy.networkError();
            reportStreamLine(std::string(e.what()) + "; trying again in " + describeWait(wait));
            if (!sleepFor(wait))
                return;
        } catch (const std::exception& e) {
            const std::string what = std::string("cannot add the rule: ") + e.what();
            reportStreamLine(what + "; giving up");
            giveUp(what);
            return;
        }
    }
    if (id.empty())
        return;
    std::string why;
    {
        std::unique_lock lock(waitMutex_);
        waitCv_.wait(lock, [&] { return stopRequested() || !sharedGaveUp_.empty(); });
        if (!stopRequested())
            why = sharedGaveUp_;
    }
    // The rule goes even after a stop: it is the app's and would outlive us.
    shared.unsubscribe(id, this, [] { return false; });
    if (!why.empty())
        giveUp(why);
}

void StreamWorker::run(const std::string& track) {
    {
        const CurrentWorker self(this);
        ServiceContext& context = contextOf(options_.context);
        bool v2 = context.usesV2(ServiceContext::Family::Stream);
        if (!v2) {
            std::string refusal;
            if (runV11(track, refusal) == V11End::Refused) {
                context.switchToV2(ServiceContext::Family::Stream, refusal);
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
