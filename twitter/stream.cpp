#include "twitter/stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "twitter/curl_handles.h"
#include "twitter/oauth.h"
#include "twitter/reconnect_policy.h"
#include "twitter/stream_connection.h"

namespace twitter {

namespace {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

// One line on standard error. Callers pass only what the service said and what we do next,
// never a header or anything else that holds a credential.
void reportLine(const std::string& line) {
    std::fprintf(stderr, "twitter stream: %s\n", line.c_str());
}

}  // namespace

class StreamWorker;

namespace {

// The worker whose thread this is, so that a disconnect from inside the listener does not wait
// for its own thread.
thread_local const StreamWorker* currentWorker = nullptr;

}  // namespace

// Everything the stream's thread uses: connects, hands messages to the listener, and after each
// failure asks the policy how long to wait. Shared between the Stream and its thread, so that a
// Stream destroyed on its own thread (from inside the listener) can let the thread run out.
class StreamWorker {
  public:
    StreamWorker(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
        : signer_(auth), listener_(std::move(listener)), options_(std::move(options)) {}

    void run(const std::string& track);

    // Wakes the thread wherever it waits: in curl_multi_poll, in the back-off sleep, or between
    // two messages of one read.
    void requestStop() {
        {
            std::lock_guard lock(sleepMutex_);
            stop_.store(true, std::memory_order_release);
        }
        sleepCv_.notify_all();
        curl_multi_wakeup(multi_.get());
    }

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    bool onOwnThread() const { return currentWorker == this; }

    std::atomic<bool> running{false};

  private:
    bool deliver(std::string_view message);
    bool sleepFor(milliseconds wait);

    Signer signer_;
    std::shared_ptr<StreamListener> listener_;
    StreamOptions options_;
    std::atomic<bool> stop_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
    CurlMulti multi_;
};

bool StreamWorker::deliver(std::string_view message) {
    if (stopRequested())
        return false;
    try {
        const std::optional<bool> goOn = listener_->on_data(message);
        if (goOn == false)
            requestStop();
    } catch (const std::exception& e) {
        reportLine(std::string("the listener failed on a message: ") + e.what());
    } catch (...) {
        reportLine("the listener failed on a message");
    }
    return !stopRequested();
}

bool StreamWorker::sleepFor(milliseconds wait) {
    const std::function<bool()> cancelled = [this] { return stopRequested(); };
    if (options_.sleep)
        return options_.sleep(wait, cancelled);
    std::unique_lock lock(sleepMutex_);
    return !sleepCv_.wait_for(lock, wait, cancelled);
}

void StreamWorker::run(const std::string& track) {
    currentWorker = this;
    ConnectionRequest request;
    request.method = "POST";
    request.url = options_.baseUrl + "/1.1/statuses/filter.json";
    request.formBody = "track=" + percentEncode(track);
    request.transfer = options_;
    request.stallTimeout = options_.stallTimeout;
    const std::function<bool()> stopped = [this] { return stopRequested(); };
    const MessageFramer::Handler onMessage = [this](std::string_view m) { return deliver(m); };
    ReconnectPolicy policy;
    while (!stopRequested()) {
        Outcome outcome;
        try {
            request.authorization = signer_.header("POST", request.url, {{"track", track}});
            outcome = readConnection(multi_, request, stopped, onMessage);
        } catch (const std::exception& e) {
            // Not the service's doing (libcurl refused an option, memory ran out): a retry
            // would fail the same way.
            reportLine(std::string("cannot connect: ") + e.what() + "; giving up");
            break;
        }
        if (outcome.kind == Outcome::Kind::Stopped || stopRequested())
            break;
        if (outcome.status == 200)
            policy.accepted();
        if (outcome.receivedData)
            policy.receivedData();
        ReconnectPolicy::Wait wait;
        switch (outcome.kind) {
            case Outcome::Kind::Dropped:
                wait = policy.dropped();
                break;
            case Outcome::Kind::HttpError:
            case Outcome::Kind::Final:
                wait = policy.httpError(outcome.status);
                break;
            case Outcome::Kind::NetworkError:
            case Outcome::Kind::Stopped:
                wait = policy.networkError();
                break;
        }
        reportLine(outcome.what);
        if (!wait) {
            reportLine("giving up after HTTP " + std::to_string(outcome.status));
            break;
        }
        if (wait->count() == 0) {
            reportLine("reconnecting at once");
        } else {
            reportLine("reconnecting in " + describeWait(*wait));
            if (!sleepFor(*wait))
                break;
        }
    }
    running.store(false, std::memory_order_release);
}

struct Stream::Impl {
    std::shared_ptr<StreamWorker> worker;
    std::mutex threadMutex;  // filter, disconnect and the destructor may race for the thread
    std::thread thread;
    bool filtered = false;
};

Stream::Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
    : impl_(std::make_unique<Impl>()) {
    if (!listener)
        throw std::invalid_argument("a stream needs a listener");
    impl_->worker = std::make_shared<StreamWorker>(auth, std::move(listener), std::move(options));
}

Stream::~Stream() {
    impl_->worker->requestStop();
    std::lock_guard lock(impl_->threadMutex);
    if (!impl_->thread.joinable())
        return;
    if (impl_->worker->onOwnThread())
        impl_->thread.detach();  // it holds the worker and ends as soon as the listener returns
    else
        impl_->thread.join();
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
    impl_->worker->requestStop();
    if (impl_->worker->onOwnThread())
        return;  // the thread ends once the listener returns; nobody can wait for it here
    std::lock_guard lock(impl_->threadMutex);
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool Stream::running() const {
    return impl_->worker->running.load(std::memory_order_acquire);
}

}  // namespace twitter
