// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_stream/shared_stream.h"

#include <algorithm>

#include "twitter/answers/problem.h"
#include "twitter/api_error.h"
#include "twitter/connection/stream_answer.h"
#include "twitter/connection/stream_connection.h"
#include "twitter/connection/stream_report.h"
#include "twitter/http/bearer_token.h"
#include "twitter/reshape/v2_post.h"
#include "twitter/v2_stream/rule_tags.h"

namespace twitter {
namespace {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

constexpr const char* kStreamEndpoint = "tweets/search/stream";

// The fields and expansions the v1.1-shaped message needs: text and id come by default.
constexpr const char* kStreamQuery =
    "?tweet.fields=author_id,created_at&expansions=author_id&user.fields=name,username";

Outcome finalOutcome(std::string what) {
    Outcome outcome;
    outcome.kind = Outcome::Kind::Final;
    outcome.what = std::move(what);
    return outcome;
}

// The v2 stream's readings of an answer beyond its status. `token` is the one the connection
// was made with, `refusedToken` one the stream refused once already.
Verdict judgeV2(const Outcome& outcome, const std::string& token, std::string& refusedToken) {
    // Spent usage answers 429 as a rate limit does, but no wait brings it back.
    if (std::optional<std::string> spent = readStreamAnswer(outcome, kStreamEndpoint).spentUsage)
        return Verdict::giveUp(std::move(*spent));
    if (outcome.status == 401 && token != refusedToken) {
        // The token may have been invalidated: fetch a new one, once, and go again at once.
        refusedToken = token;
        return Verdict::retry(milliseconds{0}, StreamWaiting::Why::TokenRefused);
    }
    if (outcome.status == 200)
        refusedToken.clear();
    if (outcome.status == 429 && outcome.errorBody.find("TooManyConnections") != std::string::npos)
        return Verdict::policy(StreamWaiting::Why::TooManyConnections);
    return Verdict::policy();
}

}  // namespace

SharedStream::SharedStream(std::shared_ptr<BearerToken> token, std::shared_ptr<const RuleTags> tags,
                           std::string lockSeed)
    : token_(std::move(token))
    , tags_(std::move(tags))
    , lockSeed_(std::move(lockSeed))
    , rulesClient_(*token_, *tags_) {}

SharedStream::~SharedStream() {
    closing_.store(true, std::memory_order_release);
    wake();
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void SharedStream::wake() {
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    sleep_.wake();
    curl_multi_wakeup(multi_.get());
}

bool SharedStream::connected() const {
    std::lock_guard lock(mutex_);
    return threadRunning_;
}

bool SharedStream::shouldEnd() const {
    return closing_.load(std::memory_order_acquire) || abandon_.load(std::memory_order_acquire) ||
           subscriberCount_.load(std::memory_order_acquire) == 0;
}

std::string SharedStream::subscribe(const Auth& auth, const StreamOptions& options,
                                    const std::string& value,
                                    std::shared_ptr<SharedStreamSubscriber> subscriber,
                                    const std::function<bool()>& cancelled) {
    std::string tag;
    {
        std::lock_guard lock(mutex_);
        auth_ = auth;
        options_ = options;
        options_.context.reset();  // the context owns this: holding it would keep it for ever
        options_.events.reset();   // one stream's; the connection tells every subscriber
        options_.reads.reset();    // one stream's, kept with its subscription
        // Known before the rule is added, so that a post matching it which arrives before the
        // service's answer already finds its subscriber by the tag.
        tag = tags_->ruleTag() + ":" + std::to_string(++tagged_);
        subscriptions_.push_back({{}, tag, value, subscriber, options.reads});
        subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
    }
    const auto forget = [&] {
        {
            std::lock_guard lock(mutex_);
            std::erase_if(subscriptions_, [&](const Subscription& s) { return s.tag == tag; });
            subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
        }
        wake();
    };
    std::string id;
    try {
        id = addRule(auth, options, value, tag, cancelled);
    } catch (const ApiError& e) {
        forget();
        if (e.usageSpent())
            abandon(StreamGaveUp{e.what(), e.httpStatus(), {}});
        throw;
    } catch (...) {
        forget();
        throw;
    }

    bool start = false;
    bool live = false;
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(mutex_);
        for (Subscription& s : subscriptions_) {
            if (s.tag == tag)
                s.ruleId = id;
        }
        changed_.notify_all();
        if (!threadRunning_) {
            threadRunning_ = true;
            start = true;
        }
        live = live_;
        seq = events_;
    }
    if (start) {
        std::lock_guard lock(threadMutex_);
        if (thread_.joinable())
            thread_.join();  // the last connection's thread, which has ended or is ending now
        thread_ = std::thread([this] { run(); });
    }
    // A connection that was open already told its StreamConnected before this subscriber came.
    if (live)
        subscriber->hear(StreamConnected{StreamApi::V2}, seq);
    return id;
}

std::string SharedStream::addRule(const Auth& auth, const StreamOptions& options,
                                  const std::string& value, const std::string& tag,
                                  const std::function<bool()>& cancelled) {
    std::lock_guard rules(rulesMutex_);
    if (!keyLock_) {
        keyLock_ = AppKeyLock::tryAcquire(lockSeed_, auth.consumerKey());
        if (!keyLock_)
            throw RuleRefused(std::string(kAnotherPelloran));
        staleDeleted_ = false;  // another process may have held the lock meanwhile
    }
    StreamRules::Added added;
    try {
        if (!staleDeleted_) {
            rulesClient_.removeStale(auth, options, cancelled);
            staleDeleted_ = true;
        }
        added = rulesClient_.add(auth, options, value, tag, cancelled);
    } catch (...) {
        if (rules_.empty())
            keyLock_.reset();
        throw;
    }
    RuleUse& use = rules_[added.id];
    if (use.users == 0)
        use.ours = added.created;
    ++use.users;
    return added.id;
}

void SharedStream::unsubscribe(const std::string& ruleId, const SharedStreamSubscriber* subscriber,
                               const std::function<bool()>& cancelled) {
    Auth auth{"", ""};
    StreamOptions options;
    std::string id = ruleId;
    {
        std::lock_guard lock(mutex_);
        // The rule may have been added again under a new id since the subscriber was told.
        for (const Subscription& s : subscriptions_) {
            if (s.subscriber.get() == subscriber && !s.ruleId.empty())
                id = s.ruleId;
        }
        std::erase_if(subscriptions_,
                      [&](const Subscription& s) { return s.subscriber.get() == subscriber; });
        subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
        auth = auth_;
        options = options_;
    }
    if (subscriberCount_.load() == 0)
        wake();  // the connection ends now, not at its next byte
    std::lock_guard rules(rulesMutex_);
    const auto it = rules_.find(id);
    if (it == rules_.end() || --it->second.users > 0)
        return;
    const bool ours = it->second.ours;
    rules_.erase(it);
    if (ours) {
        try {
            rulesClient_.remove(auth, options, {id}, cancelled);
        } catch (const std::exception& e) {
            reportStreamLine("cannot delete the rule " + id + ": " + e.what());
        }
    }
    if (rules_.empty())
        keyLock_.reset();
}

void SharedStream::dispatch(std::string_view raw) {
    V2StreamMessage m = readV2StreamMessage(raw);
    if (m.kind == V2StreamMessage::Kind::Problems) {
        for (const Problem& p : m.problems)
            reportStreamLine("the service says: " + p.readable());
        return;
    }
    if (m.kind != V2StreamMessage::Kind::Post)
        return;
    std::vector<std::shared_ptr<SharedStreamSubscriber>>& targets = targets_;
    targets.clear();
    {
        std::lock_guard lock(mutex_);
        count(m);
        for (const Subscription& s : subscriptions_) {
            // A post that names no rules at all goes to every subscriber.
            const bool matched = !m.listsRules ||
                                 std::find(m.matchingTags.begin(), m.matchingTags.end(), s.tag) !=
                                     m.matchingTags.end() ||
                                 std::find(m.matchingRules.begin(), m.matchingRules.end(),
                                           s.ruleId) != m.matchingRules.end();
            if (matched)
                targets.push_back(s.subscriber);
        }
    }
    for (const auto& target : targets)
        target->deliver(m.v11Message);
    targets.clear();
}

void SharedStream::count(const V2StreamMessage& post) {
    counted_.clear();
    for (const Subscription& s : subscriptions_) {
        if (s.reads &&
            std::find(counted_.begin(), counted_.end(), s.reads.get()) == counted_.end()) {
            s.reads->post(post.id, post.authorId);
            counted_.push_back(s.reads.get());
        }
    }
}

void SharedStream::tell(const StreamEvent& event) {
    reportStreamEvent(event);
    std::vector<std::shared_ptr<SharedStreamSubscriber>> all;
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(mutex_);
        live_ = !std::holds_alternative<StreamWaiting>(event);
        seq = ++events_;
        for (const Subscription& s : subscriptions_)
            all.push_back(s.subscriber);
    }
    for (const auto& s : all)
        s->hear(event, seq);
}

void SharedStream::giveUp(const StreamGaveUp& why) {
    std::vector<std::shared_ptr<SharedStreamSubscriber>> all;
    {
        std::lock_guard lock(mutex_);
        for (const Subscription& s : subscriptions_)
            all.push_back(s.subscriber);
    }
    for (const auto& s : all)
        s->gaveUp(why);
}

void SharedStream::abandon(const StreamGaveUp& why) {
    {
        std::lock_guard lock(mutex_);
        if (!threadRunning_)
            return;  // no connection: each stream learns it from its own rule request
        abandoned_ = why;
        abandon_.store(true, std::memory_order_release);
    }
    wake();
}

void SharedStream::run() {
    for (;;) {
        const std::optional<StreamGaveUp> why = connectWhileSubscribed();
        std::optional<StreamGaveUp> abandoned;
        {
            std::lock_guard lock(mutex_);
            abandoned.swap(abandoned_);
            abandon_.store(false, std::memory_order_release);
        }
        if (abandoned) {
            giveUp(*abandoned);
        } else if (why && !shouldEnd()) {
            giveUp(*why);
        }
        std::lock_guard lock(mutex_);
        live_ = false;
        // A subscriber that came while this thread was on its way out found it running.
        if (!why && !abandoned && !closing_ && !subscriptions_.empty())
            continue;
        threadRunning_ = false;
        return;
    }
}

ConnectionOutcome SharedStream::connectOnce(ReconnectLoop& loop, std::string& token,
                                            const std::string& refusedToken) {
    const std::function<bool()> ended = [this] { return shouldEnd(); };
    const MessageFramer::Handler onMessage = [this](std::string_view message) {
        dispatch(message);
        return !shouldEnd();
    };
    Auth auth{"", ""};
    StreamOptions options;
    {
        std::unique_lock lock(mutex_);
        // Only once some rule is in place: with none the service refuses the connection (409),
        // and a subscriber that came while the last connection closed may still be adding its
        // rule.
        changed_.wait(lock, [&] {
            return shouldEnd() ||
                   std::any_of(subscriptions_.begin(), subscriptions_.end(),
                               [](const Subscription& sub) { return !sub.ruleId.empty(); });
        });
        if (shouldEnd())
            return {};
        auth = auth_;
        options = options_;
    }
    try {
        if (options.beforeConnect)
            options.beforeConnect();
        token = token_->get(auth, options, ended, refusedToken);
        ConnectionRequest request;
        request.url = options.v2BaseUrl + "/2/tweets/search/stream" + kStreamQuery;
        request.authorization = "Bearer " + token;
        request.transfer = options;
        request.stallTimeout = options.v2StallTimeout;
        return readConnection(multi_, request, ended, onMessage, [&loop] { loop.accepted(); });
    } catch (const ApiError& e) {
        if (shouldEnd())
            return {};
        if (e.kind() != ApiError::Kind::Transport)
            return finalOutcome(std::string("no bearer token: ") + e.what());
        Outcome outcome;
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what = e.what();
        return outcome;
    } catch (const std::exception& e) {
        return finalOutcome(std::string("cannot connect: ") + e.what());
    }
}

std::optional<Verdict> SharedStream::restoreRules(const Outcome& outcome, bool& restored) {
    const std::function<bool()> ended = [this] { return shouldEnd(); };
    const std::string gone = "our rule was deleted by another client of the app";
    try {
        std::lock_guard rules(rulesMutex_);
        Auth auth{"", ""};
        StreamOptions options;
        {
            std::lock_guard lock(mutex_);
            auth = auth_;
            options = options_;
        }
        std::vector<std::string> listed;
        try {
            for (const StreamRules::Listed& rule : rulesClient_.list(auth, options, ended))
                listed.push_back(rule.id);
        } catch (const ApiError& e) {
            // Not knowing is no reason to give up: the connection is tried again as it would be.
            if (!e.usageSpent())
                return std::nullopt;
            throw;
        }
        std::vector<Subscription> missing;
        {
            std::lock_guard lock(mutex_);
            for (const Subscription& s : subscriptions_) {
                if (!s.ruleId.empty() &&
                    std::find(listed.begin(), listed.end(), s.ruleId) == listed.end())
                    missing.push_back(s);
            }
        }
        if (missing.empty())
            return std::nullopt;
        if (restored)
            return Verdict::giveUp(gone + " again after it was added back: " + outcome.what);
        restored = true;
        for (const Subscription& s : missing) {
            const StreamRules::Added added = rulesClient_.add(auth, options, s.value, s.tag, ended);
            if (const auto old = rules_.find(s.ruleId);
                old != rules_.end() && --old->second.users <= 0)
                rules_.erase(old);
            RuleUse& use = rules_[added.id];
            if (use.users == 0)
                use.ours = added.created;
            ++use.users;
            std::lock_guard lock(mutex_);
            for (Subscription& sub : subscriptions_) {
                if (sub.tag == s.tag)
                    sub.ruleId = added.id;
            }
        }
        return Verdict::retry(milliseconds{0}, outcome.kind == Outcome::Kind::Dropped
                                                   ? StreamWaiting::Why::Dropped
                                                   : StreamWaiting::Why::Refused);
    } catch (const RuleRefused& e) {
        return Verdict::giveUp(gone + ", and adding it again failed: " + e.what());
    } catch (const ApiError& e) {
        if (e.kind() == ApiError::Kind::Transport)
            return std::nullopt;  // the back-off, as for any answer the network cut short
        if (e.usageSpent())
            return Verdict::giveUp(e.what());
        return Verdict::giveUp(gone + ", and adding it again failed: " + e.what());
    }
}

std::optional<StreamGaveUp> SharedStream::connectWhileSubscribed() {
    const std::function<bool()> ended = [this] { return shouldEnd(); };
    std::string token;
    std::string refusedToken;
    std::optional<StreamGaveUp> gaveUp;
    ReconnectLoop::Family family;
    family.api = StreamApi::V2;
    family.attempt = [&](ReconnectLoop& loop) { return connectOnce(loop, token, refusedToken); };
    bool restored = false;
    family.judge = [&](const Outcome& outcome) {
        if (outcome.status == 200)
            restored = false;
        // 409: the service holds no rule for the app; after a drop ours may be missing from the
        // list all the same, deleted behind our back while other rules stayed.
        if ((outcome.status == 409 || outcome.kind == Outcome::Kind::Dropped) && !shouldEnd()) {
            if (std::optional<Verdict> verdict = restoreRules(outcome, restored))
                return *verdict;
        }
        return judgeV2(outcome, token, refusedToken);
    };
    const auto tellOrKeep = [&](const StreamEvent& event) {
        if (const auto* why = std::get_if<StreamGaveUp>(&event)) {
            // Only a refusal of the connection itself has lines of its own here; the other
            // reasons reach standard error in each stream's failure report.
            if (why->status != 0)
                reportStreamEvent(event);
            gaveUp = *why;
            return;
        }
        tell(event);
    };
    const auto sleep = [&](milliseconds wait) {
        StreamSleep seam;
        {
            std::lock_guard lock(mutex_);
            seam = options_.sleep;
        }
        return sleep_(wait, ended, seam);
    };
    ReconnectLoop(std::move(family), tellOrKeep, sleep, ended).run();
    return gaveUp;
}

}  // namespace twitter
