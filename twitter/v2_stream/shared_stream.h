// SPDX-License-Identifier: Apache-2.0
#pragma once

// The app's one connection to the v2 filtered stream. The service allows one connection per app
// and filters it by the app's rules, so every Stream of the process owns one rule on this one
// connection: the first to subscribe opens it, each post goes to the subscribers whose rule it
// matched, and the last to leave closes it. Rules are the app's and outlive a connection, so the
// ones this process adds are deleted again when their last subscriber leaves, and those that an
// earlier process of ours left behind (by their tag) are deleted before the first rule is added
// (stream_rules.h). While it has rules in use the process holds the app key's lock of this
// machine (app_key_lock.h): a second process with the same keys is refused at once and touches no
// rule, and stale rules are deleted only by the holder. What befalls the connection (connected,
// waiting, reconnected, gave up) is the business of every stream on it, so each subscriber hears
// it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "twitter/auth.h"
#include "twitter/connection/interruptible_sleep.h"
#include "twitter/connection/reconnect_loop.h"
#include "twitter/http/curl_handles.h"
#include "twitter/stream_events.h"
#include "twitter/stream_options.h"
#include "twitter/v2_stream/app_key_lock.h"
#include "twitter/v2_stream/stream_rules.h"

namespace twitter {

class BearerToken;
class RuleTags;
struct V2StreamMessage;

// One Stream's end of the shared connection. The calls come on the connection's thread, but for
// the StreamConnected that subscribe tells a subscriber joining a connection already open.
class SharedStreamSubscriber {
  public:
    virtual ~SharedStreamSubscriber() = default;
    // A post that its rule matched, in the v1.1 shape (see reshape/v2_post.h).
    virtual void deliver(std::string_view message) = 0;
    // What befell the connection. `seq` grows with each event, so that the copy subscribe tells
    // can be told from a later event that overtook it.
    virtual void hear(const StreamEvent& event, std::uint64_t seq) = 0;
    // The connection ended for good; the report is for a person and holds no credential.
    virtual void gaveUp(const StreamGaveUp& why) = 0;
};

class SharedStream {
  public:
    // Asks with `token` (shared with the usage reader), tags its rules with `tags`, and holds the
    // app key's lock under `lockSeed` while it has rules in use.
    SharedStream(std::shared_ptr<BearerToken> token, std::shared_ptr<const RuleTags> tags,
                 std::string lockSeed);
    ~SharedStream();  // closes the connection and waits for its thread
    SharedStream(const SharedStream&) = delete;
    SharedStream& operator=(const SharedStream&) = delete;

    // Adds the rule `value` (or reuses the same rule when the service already has it) and hands
    // the posts it matches to `subscriber` from then on, opening the connection if none is open.
    // Returns the rule's id. Each rule is tagged "<RuleTags::ruleTag()>:<n>", so that its posts
    // find their subscriber by the tag even before the service has said the rule's id. Makes its
    // requests on the calling thread. Throws RuleRefused, or ApiError when the service cannot be
    // reached.
    std::string subscribe(const Auth& auth, const StreamOptions& options, const std::string& value,
                          std::shared_ptr<SharedStreamSubscriber> subscriber,
                          const std::function<bool()>& cancelled);

    // Hands `subscriber` nothing more; deletes the rule when no other subscriber uses it and this
    // process added it; closes the connection when nobody is left. Requests on the calling thread;
    // a failure to delete is reported on standard error, not thrown.
    void unsubscribe(const std::string& ruleId, const SharedStreamSubscriber* subscriber,
                     const std::function<bool()>& cancelled);

    // True while the connection's thread runs (tests).
    bool connected() const;

  private:
    struct Subscription {
        std::string ruleId;  // empty until the service has answered
        std::string tag;     // the rule's own, as this subscription asked for it
        std::string value;   // the rule, to add it again if another client deletes it
        std::shared_ptr<SharedStreamSubscriber> subscriber;
        std::shared_ptr<ReadTally> reads;  // the subscriber's stream's (StreamOptions::reads)
    };
    struct RuleUse {
        int users = 0;
        bool ours = false;  // added by this process, so deleted by it
    };

    // Deletes the stale rules once, adds `value` and counts its use; the rule's id.
    std::string addRule(const Auth& auth, const StreamOptions& options, const std::string& value,
                        const std::string& tag, const std::function<bool()>& cancelled);
    void run();
    // Connects and reconnects until nobody is subscribed; the report when it gave up for good.
    std::optional<StreamGaveUp> connectWhileSubscribed();
    // One connection, once some rule is in place.
    ConnectionOutcome connectOnce(ReconnectLoop& loop, std::string& token,
                                  const std::string& refusedToken);
    // After a 409 (no rules) or a drop: adds the rules of this process that the service no
    // longer lists again, once until a connection is taken again (`restored`). Nothing when none is
    // missing; a retry at once when they were added; giving up, with the service's words, when
    // adding fails or they went again.
    std::optional<Verdict> restoreRules(const ConnectionOutcome& outcome, bool& restored);
    bool shouldEnd() const;
    void dispatch(std::string_view raw);
    // Counts a post once in each tally of the streams on the connection (mutex_ held).
    void count(const V2StreamMessage& post);
    // An event of the connection: its lines, and every subscriber hears it.
    void tell(const StreamEvent& event);
    void giveUp(const StreamGaveUp& why);
    // The app's usage is spent, as a rule request learnt: the open connection ends and every
    // stream on it gives up with `why`.
    void abandon(const StreamGaveUp& why);
    // Wakes the connection's thread wherever it waits (after shouldEnd may have turned true).
    void wake();

    std::shared_ptr<BearerToken> token_;
    std::shared_ptr<const RuleTags> tags_;
    std::string lockSeed_;
    StreamRules rulesClient_;

    std::mutex rulesMutex_;  // one rule request at a time; held across each change of rules_
    bool staleDeleted_ = false;
    std::map<std::string, RuleUse> rules_;
    // Held while this process has rules in use, so that no other Pelloran of this machine with
    // the same keys touches them, nor they its.
    std::unique_ptr<AppKeyLock> keyLock_;

    mutable std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<Subscription> subscriptions_;
    unsigned tagged_ = 0;  // rules tagged so far
    Auth auth_{"", ""};
    StreamOptions options_;
    bool threadRunning_ = false;
    bool live_ = false;         // the service has taken the current connection
    std::uint64_t events_ = 0;  // events told so far

    std::atomic<std::size_t> subscriberCount_{0};
    std::atomic<bool> closing_{false};  // the destructor runs
    std::atomic<bool> abandon_{false};  // the open connection ends for good: abandoned_ says why
    std::optional<StreamGaveUp> abandoned_;
    InterruptibleSleep sleep_;
    std::mutex threadMutex_;  // starts and joins of thread_
    std::thread thread_;
    CurlMulti multi_;  // the connection's; curl_multi_wakeup ends its waits
    // The connection thread's: the subscribers of the post at hand, and the tallies it went to,
    // kept to spare an allocation per post.
    std::vector<std::shared_ptr<SharedStreamSubscriber>> targets_;
    std::vector<const ReadTally*> counted_;
};

}  // namespace twitter
