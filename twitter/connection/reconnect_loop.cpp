// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/reconnect_loop.h"

#include <exception>
#include <utility>

#include "twitter/connection/stream_report.h"

namespace twitter {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

ReconnectLoop::ReconnectLoop(Family family, std::function<void(const StreamEvent&)> tell,
                             std::function<bool(milliseconds)> sleep, std::function<bool()> stopped)
    : family_(std::move(family))
    , tell_(std::move(tell))
    , sleep_(std::move(sleep))
    , stopped_(std::move(stopped)) {}

void ReconnectLoop::tell(const StreamEvent& event) const {
    try {
        tell_(event);
    } catch (const std::exception& e) {
        reportStreamLine(std::string("an event's listener failed: ") + e.what());
    } catch (...) {
        reportStreamLine("an event's listener failed");
    }
}

void ReconnectLoop::accepted() {
    if (connectedBefore_) {
        tell(StreamReconnected{family_.api, failures_});
    } else {
        tell(StreamConnected{family_.api});
    }
    connectedBefore_ = true;
    failures_ = 0;
}

StreamWaiting ReconnectLoop::waitingFor(const Outcome& outcome, const Verdict& verdict,
                                        milliseconds wait) const {
    StreamWaiting e;
    switch (outcome.kind) {
        case Outcome::Kind::Dropped:
            e.why = outcome.stalled ? StreamWaiting::Why::Stalled : StreamWaiting::Why::Dropped;
            break;
        case Outcome::Kind::HttpError:
        case Outcome::Kind::Final:
            e.why = StreamWaiting::Why::Refused;
            break;
        case Outcome::Kind::NetworkError:
        case Outcome::Kind::Stopped:
            e.why = StreamWaiting::Why::NoAnswer;
            break;
    }
    if (verdict.why)
        e.why = *verdict.why;
    e.then = family_.then;
    e.api = family_.api;
    e.status = outcome.status;
    e.statusText = outcome.statusText;
    e.what = outcome.what;
    e.wait = wait;
    e.attempt = failures_;
    e.stallTimeout = outcome.stallTimeout;
    return e;
}

ReconnectLoop::End ReconnectLoop::run() {
    while (!stopped_()) {
        last_ = family_.attempt(*this);
        if (stopped_())
            return End::Stopped;
        const Verdict verdict = family_.judge ? family_.judge(last_) : Verdict::policy();
        if (verdict.kind == Verdict::Kind::End)
            return End::Ended;
        if (last_.kind == Outcome::Kind::Stopped)
            return End::Stopped;
        ReconnectPolicy::Wait wait;
        if (verdict.kind == Verdict::Kind::Retry) {
            wait = verdict.wait;
        } else if (verdict.kind == Verdict::Kind::Policy && last_.kind != Outcome::Kind::Final) {
            wait = waitAfter(policy_, last_);
        }
        if (!wait) {
            if (verdict.kind == Verdict::Kind::GiveUp && !verdict.what.empty())
                last_.what = verdict.what;
            tell(StreamGaveUp{last_.what, last_.status, last_.statusText});
            return End::GaveUp;
        }
        ++failures_;
        tell(waitingFor(last_, verdict, *wait));
        if (wait->count() > 0 && !sleep_(*wait))
            return End::Stopped;
    }
    return End::Stopped;
}

}  // namespace twitter
