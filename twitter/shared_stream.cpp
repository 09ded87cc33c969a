// SPDX-License-Identifier: Apache-2.0
#include "twitter/shared_stream.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "twitter/api_error.h"
#include "twitter/http_session.h"
#include "twitter/problem.h"
#include "twitter/reconnect_policy.h"
#include "twitter/service_context.h"
#include "twitter/service_error.h"
#include "twitter/stream_connection.h"
#include "twitter/stream_report.h"
#include "twitter/v2_post.h"

namespace twitter {
namespace {

using std::chrono::milliseconds;
using Outcome = ConnectionOutcome;

// The fields and expansions the v1.1-shaped message needs: text and id come by default.
constexpr const char* kStreamQuery =
    "?tweet.fields=author_id,created_at&expansions=author_id&user.fields=name,username";

std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

std::string refusedRule(const std::string& value, const std::vector<Problem>& problems,
                        long status) {
    std::string why = readable(problems);
    if (why.empty())
        why = "HTTP " + std::to_string(status);
    return "the service refused the rule " + value + ": " + why;
}

}  // namespace

SharedStream::SharedStream(ServiceContext& context) : context_(context) {}

SharedStream::~SharedStream() {
    closing_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    curl_multi_wakeup(multi_.get());
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

bool SharedStream::connected() const {
    std::lock_guard lock(mutex_);
    return threadRunning_;
}

bool SharedStream::shouldEnd() const {
    return closing_.load(std::memory_order_acquire) ||
           subscriberCount_.load(std::memory_order_acquire) == 0;
}

std::string SharedStream::rulesRequest(const std::string& method, const std::string& body,
                                       const std::function<bool()>& cancelled, long* status) {
    Auth auth{"", ""};
    StreamOptions options;
    {
        std::lock_guard lock(mutex_);
        auth = auth_;
        options = options_;
    }
    HttpSession session(options, std::chrono::seconds(30), cancelled);
    HttpRequest request;
    request.method = method;
    request.url = options.v2BaseUrl + "/2/tweets/search/stream/rules";
    if (!body.empty()) {
        request.contentType = "application/json";
        request.body = body;
    }
    std::string token = context_.bearerToken(auth, options.v2BaseUrl, options, cancelled);
    for (int attempt = 0;; ++attempt) {
        request.authorization = "Bearer " + token;
        const HttpAnswer answer = session.send(request, kRulesEndpoint);
        if (answer.status == 401 && attempt == 0) {
            token = context_.bearerToken(auth, options.v2BaseUrl, options, cancelled, token);
            continue;
        }
        if (status != nullptr)
            *status = answer.status;
        else if (answer.status != 200 && answer.status != 201)
            throw httpError(kRulesEndpoint, answer.status, answer.body);
        return answer.body;
    }
}

void SharedStream::deleteRules(const std::vector<std::string>& ids,
                               const std::function<bool()>& cancelled) {
    if (ids.empty())
        return;
    const nlohmann::json body = {{"delete", {{"ids", ids}}}};
    rulesRequest("POST", body.dump(), cancelled);
}

void SharedStream::deleteStaleRules(const std::function<bool()>& cancelled) {
    const auto json = nlohmann::json::parse(rulesRequest("GET", {}, cancelled), nullptr, false);
    std::vector<std::string> stale;
    if (json.is_object() && json.contains("data") && json["data"].is_array()) {
        for (const auto& rule : json["data"]) {
            const std::string tag = textOf(rule, "tag");
            const std::string id = textOf(rule, "id");
            if (!id.empty() && tag.starts_with("pelloran:") &&
                !tag.starts_with(context_.ruleTag() + ":"))
                stale.push_back(id);
        }
    }
    deleteRules(stale, cancelled);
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
        options_.context.reset();  // this is the context's: holding it would keep it for ever
        options_.onGiveUp = nullptr;
        // Known before the rule is added, so that a post matching it which arrives before the
        // service's answer already finds its subscriber by the tag.
        tag = context_.ruleTag() + ":" + std::to_string(++tags_);
        subscriptions_.push_back({{}, tag, subscriber});
        subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
    }
    const auto forget = [&] {
        std::lock_guard lock(mutex_);
        std::erase_if(subscriptions_, [&](const Subscription& s) { return s.tag == tag; });
        subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
        changed_.notify_all();
    };
    std::string id;
    try {
        std::lock_guard rules(rulesMutex_);
        if (!staleDeleted_) {
            deleteStaleRules(cancelled);
            staleDeleted_ = true;
        }
        const nlohmann::json add = {
            {"add", nlohmann::json::array({{{"value", value}, {"tag", tag}}})}};
        long status = 0;
        const std::string body = rulesRequest("POST", add.dump(), cancelled, &status);
        const auto json = nlohmann::json::parse(body, nullptr, false);
        if ((status == 200 || status == 201) && json.is_object() && json.contains("data") &&
            json["data"].is_array()) {
            for (const auto& rule : json["data"]) {
                if (textOf(rule, "value") == value)
                    id = textOf(rule, "id");
            }
        }
        const std::vector<Problem> problems = problemsOf(body);
        if (id.empty()) {
            for (const Problem& p : problems) {
                if (p.is("duplicate-rules") && !p.id.empty())
                    id = p.id;  // the same rule is there already: use it
            }
        }
        if (id.empty())
            throw RuleRefused(refusedRule(value, problems, status));
        RuleUse& use = rules_[id];
        if (use.users == 0)
            use.ours = json.is_object() && json.contains("data");
        ++use.users;
    } catch (...) {
        forget();
        throw;
    }

    bool start = false;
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
    }
    if (start) {
        std::lock_guard lock(threadMutex_);
        if (thread_.joinable())
            thread_.join();  // the last connection's thread, which has ended or is ending now
        thread_ = std::thread([this] { run(); });
    }
    return id;
}

void SharedStream::unsubscribe(const std::string& ruleId, const SharedStreamSubscriber* subscriber,
                               const std::function<bool()>& cancelled) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(subscriptions_,
                      [&](const Subscription& s) { return s.subscriber.get() == subscriber; });
        subscriberCount_.store(subscriptions_.size(), std::memory_order_release);
        changed_.notify_all();
    }
    if (subscriberCount_.load() == 0)
        curl_multi_wakeup(multi_.get());  // the connection ends now, not at its next byte
    std::lock_guard rules(rulesMutex_);
    const auto it = rules_.find(ruleId);
    if (it == rules_.end() || --it->second.users > 0)
        return;
    const bool ours = it->second.ours;
    rules_.erase(it);
    if (!ours)
        return;
    try {
        deleteRules({ruleId}, cancelled);
    } catch (const std::exception& e) {
        reportStreamLine("cannot delete the rule " + ruleId + ": " + e.what());
    }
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

void SharedStream::giveUp(const std::string& why) {
    std::vector<std::shared_ptr<SharedStreamSubscriber>> all;
    {
        std::lock_guard lock(mutex_);
        for (const Subscription& s : subscriptions_)
            all.push_back(s.subscriber);
    }
    for (const auto& s : all)
        s->gaveUp(why);
}

bool SharedStream::sleepFor(milliseconds wait) {
    std::function<bool(milliseconds, const std::function<bool()>&)> sleep;
    {
        std::lock_guard lock(mutex_);
        sleep = options_.sleep;
    }
    const std::function<bool()> cancelled = [this] { return shouldEnd(); };
    if (sleep)
        return sleep(wait, cancelled);
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, wait, cancelled);
}

void SharedStream::run() {
    for (;;) {
        const std::string why = connectWhileSubscribed();
        if (!why.empty() && !shouldEnd())
            giveUp(why);
        std::lock_guard lock(mutex_);
        // A subscriber that came while this thread was on its way out found it running.
        if (why.empty() && !closing_ && !subscriptions_.empty())
            continue;
        threadRunning_ = false;
        return;
    }
}

std::string SharedStream::connectWhileSubscribed() {
    const std::function<bool()> ended = [this] { return shouldEnd(); };
    const MessageFramer::Handler onMessage = [this](std::string_view message) {
        dispatch(message);
        return !shouldEnd();
    };
    ReconnectPolicy policy;
    std::string refusedToken;  // a token the stream refused once already
    std::string why;           // set when the connection gives up for good
    while (!shouldEnd()) {
        Auth auth{"", ""};
        StreamOptions options;
        {
            std::unique_lock lock(mutex_);
            // Only once some rule is in place: with none the service refuses the connection
            // (409), and a subscriber that came while the last connection closed may still be
            // adding its rule.
            changed_.wait(lock, [&] {
                return shouldEnd() ||
                       std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                   [](const Subscription& sub) { return !sub.ruleId.empty(); });
            });
            if (shouldEnd())
                break;
            auth = auth_;
            options = options_;
        }
        Outcome outcome;
        std::string token;
        try {
            if (options.beforeConnect)
                options.beforeConnect();
            token = context_.bearerToken(auth, options.v2BaseUrl, options, ended, refusedToken);
            ConnectionRequest request;
            request.url = options.v2BaseUrl + "/2/tweets/search/stream" + kStreamQuery;
            request.authorization = "Bearer " + token;
            request.transfer = options;
            request.stallTimeout = options.v2StallTimeout;
            outcome = readConnection(multi_, request, ended, onMessage);
        } catch (const ApiError& e) {
            if (shouldEnd())
                break;
            if (e.kind() != ApiError::Kind::Transport) {
                why = std::string("no bearer token: ") + e.what();
                break;
            }
            outcome.kind = Outcome::Kind::NetworkError;
            outcome.what = e.what();
        } catch (const std::exception& e) {
            why = std::string("cannot connect: ") + e.what();
            break;
        }
        if (outcome.kind == Outcome::Kind::Stopped || shouldEnd())
            break;
        if (outcome.status == 401 && token != refusedToken) {
            // The token may have been invalidated: fetch a new one, once, and go again at once.
            refusedToken = token;
            reportStreamLine(outcome.what + "; fetching a new bearer token");
            continue;
        }
        if (outcome.status == 200)
            refusedToken.clear();
        const ReconnectPolicy::Wait wait = reportedWaitAfter(policy, outcome);
        if (!wait) {
            why = outcome.what;
            break;
        }
        if (wait->count() > 0 && !sleepFor(*wait))
            break;
    }
    return why;
}

}  // namespace twitter
