// SPDX-License-Identifier: Apache-2.0
#include "demo/sample/sample_service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "demo/answers/request_auth.h"
#include "demo/answers/v11_refusals.h"
#include "demo/answers/v2_json.h"
#include "demo/answers/v2_paging.h"
#include "demo/answers/v2_problems.h"
#include "demo/answers/v2_rules.h"
#include "demo/sample/connection_events.h"
#include "demo/sample/post_ids.h"
#include "demo/sample/post_writer.h"
#include "demo/sample/rule_words.h"
#include "demo/sample/sample_accounts.h"

namespace sample {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kJson = "application/json";
constexpr const char* kProblem = "application/problem+json";
// The access level's longest rule (pay-per-use), and the timeline's cap.
constexpr std::size_t kRuleCharacters = 1024;
constexpr std::size_t kTimelineCap = 3200;
// The Usage API's answer: the day of the month the cap resets, and the project.
constexpr int kCapResetDay = 10;
constexpr const char* kProjectId = "1785403853424136192";
// A bearer token with %-escapes in it, as the service's are; a client must send it as it is.
constexpr const char* kToken = "AAAAAAAAAAAAAAAAAAAAAPelloranDemo27%2FSampleOnly%3DNotAKey";

// The rate limit headers that every answer of v2 carries.
void rateHeaders(httplib::Response& res) {
    res.set_header("x-rate-limit-limit", "450");
    res.set_header("x-rate-limit-remaining", "449");
    const auto reset = std::chrono::duration_cast<std::chrono::seconds>(
                           (Clock::now() + std::chrono::minutes(15)).time_since_epoch())
                           .count();
    res.set_header("x-rate-limit-reset", std::to_string(reset));
}

void refuse(httplib::Response& res, int status, const std::string& body, const char* type) {
    res.status = status;
    res.set_content(body, type);
}

// A string member of a JSON object; "" when there is none.
std::string stringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string param(const httplib::Request& req, const char* key) {
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

}  // namespace

struct SampleService::Impl {
    explicit Impl(Pace p)
        : pace(p)
        , writer(p.seed)
        , pacing(p.seed ^ 0xA5A5U)
        , startedAt(Clock::now())
        , untilPause(drawUntilPause()) {}

    Pace pace;
    const twitter::Auth auth = SampleService::credentials();
    httplib::Server server;
    std::thread listener;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::set<std::string> nonces;
    std::vector<answers::V2Rule> rules;
    std::uint32_t ruleSequence = 0;
    PostWriter writer;
    std::mt19937 pacing;
    std::uint32_t postSequence = 0;
    std::size_t streamed = 0;
    std::size_t sinceEvent = 0;
    std::size_t events = 0;
    int refuseNext = 0;
    bool streamOpen = false;
    std::int64_t usage = kUsageAtStart;
    std::set<std::string> readToday;  // timeline posts are charged once a day
    Clock::time_point startedAt;
    std::map<const SampleAccount*, std::vector<TimelinePost>> timelines;  // made when first read
    std::size_t untilPause;

    // --- authorisation ---

    // OAuth 1.0a user context, refusing a replayed nonce as the service does; a bad request
    // gets v1.1's 401.
    bool admitUser(const httplib::Request& req, httplib::Response& res) {
        const answers::SignatureCheck check = answers::checkSignature(req, "http", auth);
        bool ok = check.ok;
        if (ok) {
            const std::lock_guard lock(mutex);
            ok = nonces.insert(check.nonce).second;
        }
        if (!ok) {
            refuse(res, 401, answers::v11Errors(32, "Could not authenticate you."), kJson);
        }
        return ok;
    }

    static bool admitBearer(const httplib::Request& req, httplib::Response& res) {
        if (!answers::bearerAccepted(req, kToken)) {
            refuse(res, 401, answers::unauthorized(), kProblem);
            return false;
        }
        return true;
    }

    // The v2 REST calls take either kind.
    bool admitEither(const httplib::Request& req, httplib::Response& res) {
        return req.get_header_value("Authorization").starts_with("Bearer ") ? admitBearer(req, res)
                                                                            : admitUser(req, res);
    }

    // --- API v1.1, refused ---

    void refuseV11Stream(const httplib::Request& req, httplib::Response& res) {
        if (admitUser(req, res)) {
            refuse(res, 403, answers::kV11StreamRefusalPage, "text/html");
        }
        res.set_header("Connection", "close");
    }

    void refuseV11Rest(const httplib::Request& req, httplib::Response& res) {
        if (admitUser(req, res)) {
            refuse(res, 403, answers::v11AccessRefusal(), kJson);
        }
    }

    // --- the bearer token and the rules ---

    void handleToken(const httplib::Request& req, httplib::Response& res) const {
        if (!answers::tokenRequestAccepted(req, auth)) {
            refuse(res, 403, answers::tokenRefusal(), kJson);
            return;
        }
        res.set_content(answers::tokenAnswer(kToken), "application/json;charset=utf-8");
    }

    void handleRules(const httplib::Request& req, httplib::Response& res) {
        if (!admitBearer(req, res)) {
            return;
        }
        rateHeaders(res);
        const std::string sent = isoTime(Clock::now());
        const std::lock_guard lock(mutex);
        if (req.method == "GET") {
            res.set_content(answers::rulesListing(rules, sent), kJson);
            return;
        }
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (!body.is_object() ||
            !req.get_header_value("Content-Type").starts_with("application/json")) {
            refuse(res, 400, answers::invalidRequest("The body is not JSON."), kProblem);
            return;
        }
        if (const auto del = body.find("delete"); del != body.end()) {
            res.set_content(answers::rulesDeleted(deleteRules(*del), sent), kJson);
            changed.notify_all();
            return;
        }
        const auto add = body.find("add");
        if (add == body.end() || !add->is_array()) {
            refuse(res, 400, answers::invalidRequest("Neither add nor delete was given."),
                   kProblem);
            return;
        }
        std::vector<answers::V2Rule> created;
        std::vector<std::string> problems;
        std::size_t invalid = 0;
        for (const auto& item : *add) {
            const std::string value = stringMember(item, "value");
            const std::string tag = stringMember(item, "tag");
            const auto same =
                std::find_if(rules.begin(), rules.end(),
                             [&](const answers::V2Rule& r) { return r.value == value; });
            if (answers::ruleCharacters(value) > kRuleCharacters) {
                problems.push_back(answers::ruleTooLong(value, kRuleCharacters));
                ++invalid;
            } else if (same != rules.end()) {
                problems.push_back(answers::duplicateRule(*same));
            } else {
                rules.push_back({std::to_string(postId(Clock::now(), ++ruleSequence)), value, tag});
                created.push_back(rules.back());
            }
        }
        changed.notify_all();
        // The documentation's statuses: 201 for an add (a duplicate too), 200 for invalid rules.
        res.status = invalid > 0 ? 200 : 201;
        res.set_content(answers::rulesAdded(created, add->size(), invalid, problems, sent), kJson);
    }

    std::size_t deleteRules(const nlohmann::json& request) {
        std::size_t deleted = 0;
        const auto ids = request.is_object() ? request.find("ids") : request.end();
        if (ids == request.end() || !ids->is_array()) {
            return 0;
        }
        for (const auto& id : *ids) {
            if (!id.is_string()) {
                continue;
            }
            deleted += std::erase_if(rules, [&](const answers::V2Rule& r) {
                return r.id == id.get_ref<const std::string&>();
            });
        }
        return deleted;
    }

    // --- the filtered stream ---

    void handleStream(const httplib::Request& req, httplib::Response& res) {
        if (!admitBearer(req, res)) {
            return;
        }
        {
            std::unique_lock lock(mutex);
            // A connection the client has just left is seen to end a moment later.
            changed.wait_for(lock, std::chrono::seconds(1),
                             [&] { return !streamOpen || stopping; });
            const int refusal = streamOpen ? 429 : std::exchange(refuseNext, 0);
            if (refusal == 429) {
                refuse(res, 429, answers::tooManyConnections(), kProblem);
            } else if (refusal == 503) {
                refuse(res, 503, answers::serviceUnavailable(), kProblem);
            } else if (rules.empty()) {
                refuse(res, 409, answers::noRules(), kProblem);
            } else {
                streamOpen = true;
            }
            if (!streamOpen) {
                res.set_header("Connection", "close");
                return;
            }
        }
        res.set_chunked_content_provider(
            kJson, [this](std::size_t, httplib::DataSink& sink) { return play(sink); },
            [this](bool) {
                // Called once the answer is over, however it ended.
                const std::lock_guard lock(mutex);
                streamOpen = false;
                changed.notify_all();
            });
    }

    // One connection's life: posts at the pace, keep-alives in the quiet, until the client
    // leaves, the service stops or an event ends it. False closes the connection.
    bool play(httplib::DataSink& sink) {
        auto lastWrite = SteadyClock::now();
        for (;;) {
            const std::optional<milliseconds> gap = nextGap();
            if (!quietFor(gap.value_or(milliseconds(100)), sink, lastWrite)) {
                return false;
            }
            std::optional<ConnectionEvent> event;
            const std::optional<std::string> message = nextPost(event);
            if (!message) {
                continue;
            }
            if (!sink.write(message->data(), message->size())) {
                return false;
            }
            lastWrite = SteadyClock::now();
            if (event) {
                if (event->announced) {
                    const std::string notice = answers::operationalDisconnect() + "\r\n";
                    sink.write(notice.data(), notice.size());
                }
                sink.done();
                return false;
            }
        }
    }

    std::size_t drawUntilPause() {
        if (pace.mostBeforePause == 0) {
            return 0;
        }
        return std::uniform_int_distribution<std::size_t>(pace.fewestBeforePause,
                                                          pace.mostBeforePause)(pacing);
    }

    static milliseconds between(std::mt19937& random, milliseconds low, milliseconds high) {
        return milliseconds(
            std::uniform_int_distribution<milliseconds::rep>(low.count(), high.count())(random));
    }

    // How long to wait before the next post; nothing while there is none to send (no rule, or
    // the pace's posts are all sent).
    std::optional<milliseconds> nextGap() {
        const std::lock_guard lock(mutex);
        if (rules.empty() || (pace.streamPosts != 0 && streamed >= pace.streamPosts)) {
            return std::nullopt;
        }
        if (untilPause != 0 && --untilPause == 0) {
            untilPause = drawUntilPause();
            return between(pacing, pace.shortestPause, pace.longestPause);
        }
        return between(pacing, pace.shortestGap, pace.longestGap);
    }

    // Waits `wait`, writing a keep-alive whenever the connection has been quiet for the pace's
    // interval; false when the service stops or the client has gone.
    bool quietFor(milliseconds wait, httplib::DataSink& sink, SteadyClock::time_point& lastWrite) {
        const auto deadline = SteadyClock::now() + wait;
        for (;;) {
            const auto keepAliveDue = lastWrite + pace.keepAliveEvery;
            {
                std::unique_lock lock(mutex);
                if (changed.wait_until(lock, std::min(deadline, keepAliveDue),
                                       [&] { return stopping; })) {
                    return false;
                }
            }
            const auto now = SteadyClock::now();
            if (now >= keepAliveDue) {
                if (!sink.write("\r\n", 2)) {
                    return false;
                }
                lastWrite = now;
            }
            if (now >= deadline) {
                return true;
            }
        }
    }

    // The next post's message (with its line end) for one of the rules, counted as read; `event`
    // is set when the connection meets its next event after it.
    std::optional<std::string> nextPost(std::optional<ConnectionEvent>& event) {
        const std::lock_guard lock(mutex);
        if (rules.empty() || (pace.streamPosts != 0 && streamed >= pace.streamPosts)) {
            return std::nullopt;
        }
        const answers::V2Rule& rule =
            rules[std::uniform_int_distribution<std::size_t>(0, rules.size() - 1)(pacing)];
        const SamplePost post = writer.write(ruleWords(rule.value));
        const auto now = Clock::now();
        const answers::V2Post v2{std::to_string(postId(now, ++postSequence)),
                                 answers::htmlEscaped(post.text),
                                 {post.author->id, post.author->username, post.author->name},
                                 isoTime(now)};
        ++streamed;
        ++usage;
        if (pace.postsBetweenEvents != 0 && ++sinceEvent >= pace.postsBetweenEvents) {
            sinceEvent = 0;
            event = connectionEvent(events++);
            refuseNext = event->refuseNext;
        }
        return answers::v2PostMessage(v2, {{rule.id, rule.tag}}, SampleService::kTextStyle) +
               "\r\n";
    }

    // --- accounts and their posts ---

    void handleUser(const httplib::Request& req, httplib::Response& res) {
        if (!admitEither(req, res)) {
            return;
        }
        rateHeaders(res);
        const std::string name = req.matches[1];
        if (!answers::validUsername(name)) {
            refuse(res, 400, answers::invalidUsername(name), kJson);
            return;
        }
        const SampleAccount* account = accountNamed(name);
        if (account == nullptr) {
            // HTTP 200, as captured answers have it (newer documentation says 404).
            res.set_content(answers::userNotFound(name), kJson);
            return;
        }
        res.set_content(answers::v2User(account->account), "application/json;charset=utf-8");
    }

    const std::vector<TimelinePost>& timelineLocked(const SampleAccount& account) {
        auto it = timelines.find(&account);
        if (it == timelines.end()) {
            it = timelines.emplace(&account, timelineOf(account, pace.seed, startedAt)).first;
        }
        return it->second;
    }

    void handlePosts(const httplib::Request& req, httplib::Response& res) {
        if (!admitEither(req, res)) {
            return;
        }
        rateHeaders(res);
        const std::string id = req.matches[1];
        const SampleAccount* account = accountWithId(id);
        if (account == nullptr) {
            res.set_content(answers::userIdNotFound(id), kJson);
            return;
        }
        if (account->isProtected) {
            res.set_content(answers::postsNotAuthorized(id), kJson);
            return;
        }
        const answers::PageRequest page =
            answers::readPageRequest(param(req, "max_results"), param(req, "pagination_token"));
        if (!page.refusal.empty()) {
            refuse(res, 400, answers::invalidRequest(page.refusal), kProblem);
            return;
        }
        const std::lock_guard lock(mutex);
        const std::vector<TimelinePost>& timeline = timelineLocked(*account);
        const std::size_t reachable = std::min(kTimelineCap, timeline.size());
        if (page.first >= reachable) {
            res.set_content(answers::v2PostsEnd(answers::previousPageToken(page.first)), kJson);
            return;
        }
        const std::size_t last = std::min(reachable, page.first + page.count);
        std::vector<std::string> posts;
        for (std::size_t i = page.first; i < last; ++i) {
            posts.push_back(answers::v2TimelinePost(timeline[i].id, timeline[i].text,
                                                    SampleService::kTextStyle));
            if (readToday.insert(timeline[i].id).second) {
                ++usage;
            }
        }
        std::optional<std::string> next;
        if (last < reachable) {
            next = answers::nextPageToken(last);
        }
        res.set_content(
            answers::v2PostsPage(posts, timeline[page.first].id, timeline[last - 1].id, next),
            "application/json;charset=utf-8");
    }

    void handleUsage(const httplib::Request& req, httplib::Response& res) const {
        if (!admitBearer(req, res)) {
            return;
        }
        rateHeaders(res);
        const std::lock_guard lock(mutex);
        res.set_content(answers::v2Usage(kCapResetDay, kProjectCap, kProjectId, usage), kJson);
    }

    void route() {
        using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);
        const auto on = [this](Handler handler) {
            return [this, handler](const httplib::Request& req, httplib::Response& res) {
                (this->*handler)(req, res);
            };
        };
        server.Post("/1.1/statuses/filter.json", on(&Impl::refuseV11Stream));
        server.Get("/1.1/users/show.json", on(&Impl::refuseV11Rest));
        server.Get("/1.1/statuses/user_timeline.json", on(&Impl::refuseV11Rest));
        server.Post("/oauth2/token", [this](const httplib::Request& req, httplib::Response& res) {
            handleToken(req, res);
        });
        server.Get("/2/tweets/search/stream/rules", on(&Impl::handleRules));
        server.Post("/2/tweets/search/stream/rules", on(&Impl::handleRules));
        server.Get("/2/tweets/search/stream", on(&Impl::handleStream));
        server.Get(R"(/2/users/by/username/(.*))", on(&Impl::handleUser));
        server.Get(R"(/2/users/([0-9]+)/tweets)", on(&Impl::handlePosts));
        server.Get("/2/usage/tweets", [this](const httplib::Request& req, httplib::Response& res) {
            handleUsage(req, res);
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.status == 404 && res.body.empty()) {
                res.set_content(answers::v11Errors(34, "Sorry, that page does not exist."), kJson);
            }
        });
    }
};

SampleService::SampleService(Pace pace) : impl_(std::make_unique<Impl>(pace)) {
    Impl& d = *impl_;
    // httplib owns the queue it gets; the stream holds one of its threads while it is open.
    d.server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    d.server.set_keep_alive_max_count(100000);  // one connection may serve a whole timeline
    d.server.set_tcp_nodelay(true);
    d.server.set_write_timeout(std::chrono::seconds(5));
    d.route();
    d.port = d.server.bind_to_any_port("127.0.0.1");
    if (d.port <= 0) {
        throw std::runtime_error("the sample service cannot listen on 127.0.0.1");
    }
    d.listener = std::thread([&d] { d.server.listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so do not return before it does.
    while (!d.server.is_running()) {
        std::this_thread::yield();
    }
}

SampleService::~SampleService() {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    impl_->server.stop();
    impl_->listener.join();
}

std::string SampleService::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

twitter::Auth SampleService::credentials() {
    return twitter::Auth("pelloranDemoConsumerKey27", "pelloran-demo-consumer-secret")
        .withAccessToken("27-pelloranDemoAccessToken", "pelloran-demo-access-secret");
}

std::vector<std::string> SampleService::servedTimeline(std::string_view username) const {
    const SampleAccount* account = accountNamed(username);
    if (account == nullptr || account->isProtected) {
        return {};
    }
    const std::lock_guard lock(impl_->mutex);
    const std::vector<TimelinePost>& timeline = impl_->timelineLocked(*account);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < timeline.size() && i < kTimelineCap; ++i) {
        texts.push_back(timeline[i].text);
    }
    return texts;
}

std::size_t SampleService::streamedPosts() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->streamed;
}

std::int64_t SampleService::projectUsage() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->usage;
}

}  // namespace sample
