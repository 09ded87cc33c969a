// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream client's one way of trying again, for the v1.1 stream, adding a v2 rule and the
// app's shared v2 connection alike: make an attempt, read its outcome (the family's own rules
// first, then the reconnect policy), tell what follows as an event, sleep, and go again, until
// the stream is stopped, a refusal is final, or the family's rules end the loop.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "twitter/connection/reconnect_policy.h"
#include "twitter/connection/stream_connection.h"
#include "twitter/stream_events.h"

namespace twitter {

// What a family makes of one outcome.
struct Verdict {
    enum class Kind {
        Policy,  // the reconnect policy says how long to wait, or that it is final
        Retry,   // try again after `wait`, the policy left as it is
        GiveUp,  // final: no retry can mend it
        End,     // the loop ends; the caller acts on the outcome (a switch to v2, a rule added)
    };
    Kind kind = Kind::Policy;
    std::chrono::milliseconds wait{0};      // Retry
    std::optional<StreamWaiting::Why> why;  // how the wait's event names it, where the family
                                            // reads the answer better than its status does
    std::string what;  // GiveUp: the report, where the family reads the answer better; empty:
                       // the outcome's own

    static Verdict policy(std::optional<StreamWaiting::Why> why = {}) {
        return {Kind::Policy, std::chrono::milliseconds{0}, why, {}};
    }
    static Verdict retry(std::chrono::milliseconds wait, StreamWaiting::Why why) {
        return {Kind::Retry, wait, why, {}};
    }
    static Verdict giveUp(std::string what = {}) {
        return {Kind::GiveUp, std::chrono::milliseconds{0}, {}, std::move(what)};
    }
    static Verdict end() { return {Kind::End, std::chrono::milliseconds{0}, {}, {}}; }
};

class ReconnectLoop {
  public:
    struct Family {
        StreamApi api = StreamApi::V11;
        StreamWaiting::Then then = StreamWaiting::Then::Reconnect;
        // One try. Failures are outcomes, not exceptions (Final for those no retry mends); a
        // connection calls accepted() of the loop once the service has taken it.
        std::function<ConnectionOutcome(ReconnectLoop& loop)> attempt;
        // The family's reading of each outcome, before the policy's; empty: the policy alone.
        std::function<Verdict(const ConnectionOutcome&)> judge;
    };
    enum class End { Stopped, GaveUp, Ended };

    // `tell` hears every event of the loop on its thread; `sleep` waits between tries and
    // answers false when the stream was stopped meanwhile; `stopped` says whether it was.
    ReconnectLoop(Family family, std::function<void(const StreamEvent&)> tell,
                  std::function<bool(std::chrono::milliseconds)> sleep,
                  std::function<bool()> stopped);

    End run();

    // The service took the current attempt's connection: tells StreamConnected the first time,
    // StreamReconnected after that.
    void accepted();

    // The outcome that ended the loop.
    const ConnectionOutcome& last() const { return last_; }

  private:
    StreamWaiting waitingFor(const ConnectionOutcome& outcome, const Verdict& verdict,
                             std::chrono::milliseconds wait) const;
    void tell(const StreamEvent& event) const;

    Family family_;
    std::function<void(const StreamEvent&)> tell_;
    std::function<bool(std::chrono::milliseconds)> sleep_;
    std::function<bool()> stopped_;
    ReconnectPolicy policy_;
    ConnectionOutcome last_;
    int failures_ = 0;  // since the last accepted connection
    bool connectedBefore_ = false;
};

}  // namespace twitter
