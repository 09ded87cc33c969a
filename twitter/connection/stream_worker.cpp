// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/stream_worker.h"

#include <exception>

#include "twitter/api_error.h"
#include "twitter/connection/reconnect_loop.h"
#include "twitter/connection/stream_answer.h"
#include "twitter/connection/stream_connection.h"
#include "twitter/service_context.h"
#include "twitter/v2_stream/track_rule.h"

namespace twitter {
namespace {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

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

// The v1.1 stream's readings of an answer beyond its status: the loop ends when the service
// refuses v1.1 (the stream moves to v2), and gives up when the app's usage is spent.
Verdict judgeV11(const Outcome& outcome) {
    StreamAnswer answer = readStreamAnswer(outcome, "statuses/filter");
    if (answer.refusesV11)
        return Verdict::end();
    if (answer.spentUsage)
        return Verdict::giveUp(std::move(*answer.spentUsage));
    return Verdict::policy();
}

}  // namespace

bool StreamWorker::onOwnThread() const {
    return currentWorker == this;
}

void StreamWorker::requestStop() {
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

bool StreamWorker::waitEnded(milliseconds wait) {
    std::unique_lock lock(endMutex_);
    return endCv_.wait_for(lock, wait, [&] { return ended_; });
}

void StreamWorker::deliver(std::string_view message) {
    const CurrentWorker self(this);
    (void)deliverOne(message);
}

void StreamWorker::hear(const StreamEvent& event, std::uint64_t seq) {
    const CurrentWorker self(this);
    tellOwn(event, seq);
}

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

// The connection's multi handle is the worker's while it reads, so that requestStop can wake it.
struct StreamWorker::Registered {
    Registered(StreamWorker& w, const CurlMulti& multi) : worker(w) {
        std::lock_guard lock(worker.multiMutex_);
        worker.multi_ = &multi;
    }
    ~Registered() {
        std::lock_guard lock(worker.multiMutex_);
        worker.multi_ = nullptr;
    }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;
    StreamWorker& worker;
};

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
    const Registered registered(*this, multi);
    ApiFamilies& apis = contextOf(options_.context).apis();

    ReconnectLoop::Family family;
    family.api = StreamApi::V11;
    family.attempt = [&](ReconnectLoop& loop) -> Outcome {
        try {
            if (options_.beforeConnect)
                options_.beforeConnect();
            if (stopRequested())
                return {};
            request.authorization = signer_.header("POST", request.url, {{"track", track}});
            return readConnection(multi, request, stopped, onMessage, [&loop, &apis] {
                apis.servedV11(ApiFamily::Stream);
                loop.accepted();
            });
        } catch (const std::exception& e) {
            // Not the service's doing (libcurl refused an option, memory ran out): a retry
            // would fail the same way.
            Outcome outcome;
            outcome.kind = Outcome::Kind::Final;
            outcome.what = std::string("cannot connect: ") + e.what();
            return outcome;
        }
    };
    family.judge = judgeV11;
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
        ApiFamilies& apis = contextOf(options_.context).apis();
        bool v2 = apis.usesV2(ApiFamily::Stream);
        if (!v2) {
            std::string refusal;
            if (runV11(track, refusal) == V11End::Refused) {
                const StreamSwitchedToV2 switched{refusal};
                // The line is the process's, written by the stream that made the switch.
                if (apis.switchToV2(ApiFamily::Stream))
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
    // The shared connection's thread may hold this worker a moment longer (a post it is handing
    // out), and letting go of it there must not let go of the context: the context owns that
    // connection, which cannot end itself on its own thread. So a worker whose thread has ended
    // holds no context; the last to hold one is a thread that can wait for the connection.
    options_.context.reset();
    running.store(false, std::memory_order_release);
    {
        std::lock_guard lock(endMutex_);
        ended_ = true;
    }
    endCv_.notify_all();
}

}  // namespace twitter
