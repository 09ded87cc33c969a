// SPDX-License-Identifier: Apache-2.0
#include "tests/support/fake_service.h"

#include <httplib.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "demo/answers/request_auth.h"
#include "demo/answers/v11_refusals.h"
#include "demo/answers/v2_json.h"
#include "demo/answers/v2_paging.h"
#include "demo/answers/v2_rules.h"
#include "tests/support/self_signed_cert.h"

namespace fake {
namespace {

constexpr std::size_t kTimelineCap = 3200;
constexpr std::size_t kMaxCount = 200;
const char* const kStreamPath = "/1.1/statuses/filter.json";
const char* const kShowPath = "/1.1/users/show.json";
const char* const kTimelinePath = "/1.1/statuses/user_timeline.json";
const char* const kTokenPath = "/oauth2/token";
const char* const kV2StreamPath = "/2/tweets/search/stream";
const char* const kV2RulesPath = "/2/tweets/search/stream/rules";
const char* const kUsagePath = "/2/usage/tweets";
// The project id of the Usage API's own example.
const char* const kUsageProject = "1281043626347900822499";
const char* const kFirstRuleId = "1273026480692322304";

const char* const kSent = "2024-01-15T10:30:00.000Z";

std::string quotedJson(const std::string& s) {
    return nlohmann::json(s).dump();
}

std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ref<const std::string&>()
                                                 : std::string();
}

std::string errorsBody(int code, const std::string& message) {
    return answers::v11Errors(code, message);
}

// The service's answer for a status it refuses a request with.
void serviceError(httplib::Response& res, int status) {
    res.status = status;
    switch (status) {
        case 401:
            res.set_content(errorsBody(32, "Could not authenticate you."), "application/json");
            break;
        case 420:
            res.set_content("Exceeded connect limit", "text/plain");
            break;
        case 429:
            res.set_content(errorsBody(88, "Rate limit exceeded"), "application/json");
            break;
        case 500:
            res.set_content(errorsBody(131, "Internal error"), "application/json");
            break;
        case 503:
            res.set_content(errorsBody(130, "Over capacity"), "application/json");
            break;
        case 403:
            res.set_content(errorsBody(64,
                                       "Your account is suspended and is not permitted to "
                                       "access this feature"),
                            "application/json");
            break;
        case 404:
            res.set_content(errorsBody(34, "Sorry, that page does not exist."), "application/json");
            break;
        default:
            res.set_content("HTTP " + std::to_string(status), "text/plain");
            break;
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return s;
}

std::string param(const RequestRecord& r, const std::string& key) {
    const auto it = r.params.find(key);
    return it == r.params.end() ? std::string() : it->second;
}

std::filesystem::path uniqueTempFile(const std::string& stem) {
    static std::atomic<unsigned> counter{0};
    return std::filesystem::temp_directory_path() /
           (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".pem");
}

struct ServedTimeline {
    std::vector<std::pair<std::string, std::string>> statuses;  // id_str, JSON
    bool isProtected = false;
    bool ignoresPaging = false;
    int spentOnPage = 0;
    SpentUsage spentHow = SpentUsage::MonthlyCap;
    bool emptyLastPage = false;
    int requests = 0;
    std::vector<Tweet> tweets;  // for v2, which renders them its own way
};

// The service's answer for `status` in the shape of the API that `path` belongs to.
void faultAnswer(const std::string& path, int status, httplib::Response& res) {
    if (status == 429) {
        res.set_header("x-rate-limit-remaining", "0");
        res.set_header("x-rate-limit-reset", "1700000900");
    }
    if (!path.starts_with("/2/")) {
        serviceError(res, status);
        return;
    }
    // v2 answers these with a bare problem named for the status, as captured 429s are.
    static const std::map<int, std::string> kNames = {{400, "Bad Request"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {429, "Too Many Requests"},
                                                      {500, "Internal Server Error"},
                                                      {502, "Bad Gateway"},
                                                      {503, "Service Unavailable"},
                                                      {504, "Gateway Timeout"}};
    const auto name = kNames.find(status);
    const std::string title =
        name != kNames.end() ? name->second : "HTTP " + std::to_string(status);
    res.status = status;
    res.set_content("{\"title\":" + quotedJson(title) + ",\"detail\":" + quotedJson(title) +
                        ",\"type\":\"about:blank\",\"status\":" + std::to_string(status) + "}",
                    "application/problem+json");
}

// Sends the answer's headers with the length of its whole body, then the first half of the body,
// then closes the connection.
void cutOff(httplib::Response& res) {
    const auto body = std::make_shared<const std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    const std::size_t half = body->size() / 2;
    res.set_content_provider(
        body->size(), type, [body, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // false closes the connection, the rest unsent
            return offset < half && sink.write(body->data() + offset, half - offset);
        });
}

}  // namespace

twitter::Auth fakeAuth() {
    return twitter::Auth("fakeConsumerKey0123", "fakeConsumerSecret-4567+/=")
        .withAccessToken("101-fakeAccessToken89", "fakeAccessSecret !*'()");
}

StreamStep StreamStep::message(std::string text) {
    StreamStep s;
    s.kind = Kind::Message;
    s.text = std::move(text);
    return s;
}
StreamStep StreamStep::keepAlive() {
    StreamStep s;
    s.kind = Kind::KeepAlive;
    return s;
}
StreamStep StreamStep::drip(std::string text, std::size_t chunk, std::chrono::milliseconds pause) {
    StreamStep s;
    s.kind = Kind::Drip;
    s.text = std::move(text);
    s.chunk = std::max<std::size_t>(chunk, 1);
    s.pause = pause;
    return s;
}
StreamStep StreamStep::partial(std::string text, std::size_t bytes) {
    StreamStep s;
    s.kind = Kind::Partial;
    s.text = std::move(text);
    s.chunk = bytes;
    return s;
}
StreamStep StreamStep::stall(std::chrono::milliseconds pause) {
    StreamStep s;
    s.kind = Kind::Pause;
    s.pause = pause;
    return s;
}
StreamStep StreamStep::flood(std::string text, std::size_t count) {
    StreamStep s;
    s.kind = Kind::Flood;
    s.text = std::move(text);
    s.count = count;
    return s;
}

StreamStep StreamStep::v2Post(Tweet tweet, std::vector<std::string> matchValues) {
    StreamStep s;
    s.kind = Kind::Message;
    s.isPost = true;
    s.post = std::move(tweet);
    s.matchValues = std::move(matchValues);
    return s;
}
StreamStep StreamStep::v2Flood(Tweet tweet, std::size_t count, bool distinctIds) {
    StreamStep s;
    s.kind = Kind::Flood;
    s.distinctIds = distinctIds;
    s.isPost = true;
    s.post = std::move(tweet);
    s.count = count;
    return s;
}

StreamStep StreamStep::awaitRulesAtMost(std::size_t count) {
    StreamStep s;
    s.kind = Kind::AwaitFewerRules;
    s.count = count;
    return s;
}

StreamStep StreamStep::awaitRules(std::size_t count) {
    StreamStep s;
    s.kind = Kind::AwaitRules;
    s.count = count;
    return s;
}

RequestFault RequestFault::answer(int status, int onRequest, bool forGood) {
    return {Kind::Status, status, onRequest, forGood};
}
RequestFault RequestFault::drop(int onRequest, bool forGood) {
    return {Kind::Drop, 0, onRequest, forGood};
}
RequestFault RequestFault::stall(int onRequest, bool forGood) {
    return {Kind::Stall, 0, onRequest, forGood};
}

StreamPlan StreamPlan::refuse(int status) {
    StreamPlan p;
    p.status = status;
    return p;
}

StreamPlan StreamPlan::spentUsage(SpentUsage how) {
    StreamPlan p;
    p.status = spentUsageStatus(how);
    p.spent = how;
    return p;
}

std::vector<std::chrono::milliseconds> lateKeepAlives(double scale) {
    std::vector<std::chrono::milliseconds> out;
    for (const double seconds : {20.3, 20.5, 23.0, 21.2, 25.0, 20.8})
        out.emplace_back(static_cast<long long>(seconds * 1000 * scale));
    return out;
}

struct FakeService::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::uint64_t generation = 0;
    bool stopping = false;

    std::vector<StreamPlan> plans;
    StreamPlan after;
    std::map<std::string, FakeUser> users;
    std::map<std::string, ServedTimeline> timelines;

    std::size_t streamConnections = 0;
    std::size_t activeStreams = 0;
    std::vector<std::string> tracks;
    std::size_t authFailures = 0;
    std::vector<RequestRecord> records;
    std::set<std::string> nonces;

    std::vector<StreamPlan> v2Plans;
    StreamPlan v2After;
    std::size_t v2Connections = 0;
    std::size_t activeV2 = 0;
    std::atomic<std::uint64_t> v2Epoch{1};
    std::size_t tokenRequests = 0;
    int tokenGeneration = 1;
    std::vector<FakeRule> rules;
    std::uint64_t nextRule = 0;
    RuleRefusal ruleRefusal = RuleRefusal::None;
    std::vector<std::string> deletedRules;
    std::set<std::string> suspended;  // lower-case screen names
    SpentUsage spent = SpentUsage::None;
    FakeUsage usage;
    std::size_t usageRequests = 0;
    std::size_t usageAnswers = 0;

    struct PathFaults {
        std::vector<RequestFault> faults;
        int requests = 0;
    };
    std::map<std::string, PathFaults> faults;  // by path

    explicit Impl(Options o) : options(std::move(o)) {}

    void touch() {
        ++generation;
        changed.notify_all();
    }

    // Waits d, or less when the fake stops; true when it stops.
    bool stopWithin(std::chrono::milliseconds d) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, d, [&] { return stopping; });
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Records the request and checks its signature; a bad one gets the service's 401.
    bool admit(const httplib::Request& req, httplib::Response& res, RequestRecord& record) {
        const std::string scheme = options.https ? "https" : "http";
        const answers::SignatureCheck check = answers::checkSignature(req, scheme, options.auth);
        record.method = req.method;
        record.path = req.path;
        record.params = check.params;
        record.userAgent = req.get_header_value("User-Agent");
        record.authorization = req.get_header_value("Authorization");
        record.remotePort = req.remote_port;
        bool ok = check.ok;
        {
            std::lock_guard lock(mutex);
            // A nonce seen before is a replay, which the service refuses.
            if (ok && !nonces.insert(check.nonce).second)
                ok = false;
            record.authorized = ok;
            records.push_back(record);
            if (!ok)
                ++authFailures;
            touch();
        }
        if (!ok)
            serviceError(res, 401);
        return ok;
    }

    // Counts a request for `path`; the fault it meets, if any.
    std::optional<RequestFault> faultFor(const std::string& path) {
        std::lock_guard lock(mutex);
        const auto it = faults.find(path);
        if (it == faults.end())
            return std::nullopt;
        const int n = ++it->second.requests;
        for (const RequestFault& f : it->second.faults) {
            if (n == f.onRequest || (f.forGood && n > f.onRequest))
                return f;
        }
        return std::nullopt;
    }

    using Handler = void (Impl::*)(const httplib::Request&, httplib::Response&);

    // `handle` with the faults set for the request's path played on it.
    httplib::Server::Handler withFaults(Handler handle) {
        return [this, handle](const httplib::Request& req, httplib::Response& res) {
            const std::optional<RequestFault> fault = faultFor(req.path);
            if (!fault) {
                (this->*handle)(req, res);
                return;
            }
            if (fault->kind == RequestFault::Kind::Drop) {
                (this->*handle)(req, res);
                cutOff(res);
                return;
            }
            RequestRecord record;
            if (!admit(req, res, record))
                return;
            if (fault->kind == RequestFault::Kind::Status) {
                faultAnswer(req.path, fault->status, res);
                return;
            }
            while (!stopWithin(std::chrono::hours(1))) {
            }
        };
    }

    // Today's answers of v1.1; true when it refused.
    bool refuseV11(httplib::Response& res, bool stream) {
        if (options.v11 == Options::V11::Serve)
            return false;
        if (options.v11 == Options::V11::Gone) {
            res.status = 410;
            res.set_content(
                errorsBody(251, "This endpoint has been retired and should not be used."),
                "application/json");
        } else if (stream && options.v11 == Options::V11::Refuse) {
            res.status = 403;
            res.set_content(answers::kV11StreamRefusalPage, "text/html");
        } else {
            res.status = 403;
            res.set_content(answers::v11AccessRefusal(), "application/json");
        }
        res.set_header("Connection", "close");
        return true;
    }

    // v1.1 refuses a track phrase longer than 60 bytes with 406, and more than 400 phrases with
    // 413, each with a line of plain text (the wording is a guess; the documentation names only
    // the statuses).
    static bool refuseTrack(const std::string& track, httplib::Response& res) {
        const auto refuse = [&res](int status, std::string text) {
            res.status = status;
            res.set_content(std::move(text), "text/plain");
            res.set_header("Connection", "close");
            return true;
        };
        std::size_t index = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = std::min(track.find(',', start), track.size());
            std::string phrase = track.substr(start, comma - start);
            phrase.erase(0, phrase.find_first_not_of(' '));
            phrase.erase(phrase.find_last_not_of(' ') + 1);
            if (phrase.size() > 60)
                return refuse(406, "Parameter track item index " + std::to_string(index) +
                                       " too long: " + phrase);
            if (!phrase.empty() && ++index > 400)
                return refuse(413, "Parameter track has too many items: more than 400");
            if (comma == track.size())
                return false;
            start = comma + 1;
        }
    }

    void handleStream(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record) || refuseV11(res, true) ||
            refuseTrack(param(record, "track"), res))
            return;
        StreamPlan plan;
        {
            std::lock_guard lock(mutex);
            plan = streamConnections < plans.size() ? plans[streamConnections] : after;
            ++streamConnections;
            tracks.push_back(param(record, "track"));
            touch();
        }
        if (plan.status != 200) {
            serviceError(res, plan.status);
            res.set_header("Connection", "close");
            return;
        }
        res.set_chunked_content_provider(
            "application/json",
            [this, plan = std::move(plan)](std::size_t, httplib::DataSink& sink) {
                {
                    std::lock_guard lock(mutex);
                    ++activeStreams;
                    touch();
                }
                const bool finished = runPlan(plan, sink);
                {
                    std::lock_guard lock(mutex);
                    --activeStreams;
                    touch();
                }
                return finished;
            });
    }

    std::string rendered(const StreamStep& step) {
        return v2PostMessage(step.post, matching(step.matchValues), options.v2Text);
    }

    // A v2 flood whose posts each have an id and an author of their own: the rendered post with
    // its ids rewritten in place, in batches. False when the client has gone.
    template <typename Send>
    bool floodDistinct(const StreamStep& step, const Send& send) {
        const std::string one = rendered(step) + "\r\n";
        std::vector<std::pair<std::size_t, std::size_t>> places;  // where each id stands, its size
        for (const std::string& id : {step.post.id, step.post.user.id}) {
            for (std::size_t at = one.find(id); at != std::string::npos;
                 at = one.find(id, at + id.size()))
                places.emplace_back(at, id.size());
        }
        const std::uint64_t postBase = std::stoull(step.post.id);
        const std::uint64_t userBase = std::stoull(step.post.user.id);
        const std::size_t perBatch = std::max<std::size_t>(1, (64 * 1024) / one.size());
        std::string batch;
        for (std::size_t sent = 0; sent < step.count;) {
            batch.clear();
            for (std::size_t k = 0; k < perBatch && sent < step.count; ++k, ++sent) {
                const std::size_t start = batch.size();
                batch += one;
                for (const auto& [at, size] : places) {
                    const bool post =
                        size == step.post.id.size() && one.compare(at, size, step.post.id) == 0;
                    std::string digits = std::to_string((post ? postBase : userBase) + sent);
                    digits.resize(size, '0');  // as wide as the id it replaces
                    batch.replace(start + at, size, digits);
                }
            }
            if (!send(batch))
                return false;
        }
        return true;
    }

    // Plays one connection's plan. Returning false makes the server close the connection.
    bool runPlan(const StreamPlan& plan, httplib::DataSink& sink, std::uint64_t epoch = 0) {
        // Over v2 a newer connection may close this one (epoch moved on).
        const auto over = [&] { return epoch != 0 && epoch != v2Epoch.load(); };
        const auto stopWithin = [&](std::chrono::milliseconds d) {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, d, [&] { return stopping || over(); });
        };
        const auto send = [&](std::string_view data) {
            return !isStopping() && !over() && sink.write(data.data(), data.size());
        };
        for (const StreamStep& step : plan.steps) {
            switch (step.kind) {
                case StreamStep::Kind::Message:
                    if (!send((step.isPost ? rendered(step) : step.text) + "\r\n"))
                        return false;
                    break;
                case StreamStep::Kind::KeepAlive:
                    if (!send("\r\n"))
                        return false;
                    break;
                case StreamStep::Kind::Drip: {
                    const std::string data = step.text + "\r\n";
                    for (std::size_t at = 0; at < data.size(); at += step.chunk) {
                        if (at > 0 && stopWithin(step.pause))
                            return false;
                        if (!send(std::string_view(data).substr(at, step.chunk)))
                            return false;
                    }
                    break;
                }
                case StreamStep::Kind::Partial:
                    send(std::string_view(step.text).substr(0, step.chunk));
                    return false;
                case StreamStep::Kind::AwaitRules: {
                    std::unique_lock lock(mutex);
                    changed.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return stopping || rules.size() >= step.count; });
                    break;
                }
                case StreamStep::Kind::AwaitFewerRules: {
                    std::unique_lock lock(mutex);
                    changed.wait_for(lock, std::chrono::seconds(10),
                                     [&] { return stopping || rules.size() <= step.count; });
                    break;
                }
                case StreamStep::Kind::Pause:
                    if (stopWithin(step.pause))
                        return false;
                    break;
                case StreamStep::Kind::Flood: {
                    if (step.isPost && step.distinctIds) {
                        if (!floodDistinct(step, send))
                            return false;
                        break;
                    }
                    const std::string one = (step.isPost ? rendered(step) : step.text) + "\r\n";
                    const std::size_t perBatch = std::max<std::size_t>(1, (64 * 1024) / one.size());
                    std::string batch;
                    for (std::size_t i = 0; i < perBatch; ++i)
                        batch += one;
                    std::size_t left = step.count;
                    while (left >= perBatch) {
                        if (!send(batch))
                            return false;
                        left -= perBatch;
                    }
                    if (left > 0 && !send(std::string_view(batch).substr(0, left * one.size())))
                        return false;
                    break;
                }
            }
        }
        switch (plan.end) {
            case StreamPlan::End::Close:
                sink.done();
                return false;  // after the last chunk: close the connection, as a drop does
            case StreamPlan::End::Hold: {
                const std::vector<std::chrono::milliseconds>& pace =
                    epoch != 0 ? options.v2KeepAlives : std::vector<std::chrono::milliseconds>{};
                for (std::size_t n = 0;
                     !stopWithin(pace.empty() ? plan.keepAliveEvery : pace[n % pace.size()]); ++n) {
                    if (!sink.write("\r\n", 2))
                        return false;
                }
                return false;
            }
            case StreamPlan::End::Stall:
                while (!stopWithin(std::chrono::hours(1))) {
                }
                return false;
        }
        return false;
    }

    std::string currentToken() const {
        return "AAAAAAAAAAAAAAAAAAAAA" + std::to_string(tokenGeneration) + "%2Fpelloran%253Dfake";
    }

    static void rateHeaders(httplib::Response& res) {
        res.set_header("x-rate-limit-limit", "450");
        res.set_header("x-rate-limit-remaining", "449");
        res.set_header("x-rate-limit-reset", "1700000000");
    }

    // Records a bearer request; a missing or old token gets v2's 401 problem.
    bool admitBearer(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.userAgent = req.get_header_value("User-Agent");
        record.authorization = req.get_header_value("Authorization");
        record.remotePort = req.remote_port;
        for (const auto& [k, v] : req.params)
            record.params.emplace(k, v);
        std::lock_guard lock(mutex);
        record.authorized = answers::bearerAccepted(req, currentToken());
        records.push_back(record);
        if (!record.authorized) {
            ++authFailures;
            res.status = 401;
            res.set_content(answers::unauthorized(), "application/problem+json");
        }
        touch();
        return record.authorized;
    }

    void handleToken(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.authorization = req.get_header_value("Authorization");
        record.remotePort = req.remote_port;
        const bool ok = answers::tokenRequestAccepted(req, options.auth);
        std::lock_guard lock(mutex);
        record.authorized = ok;
        records.push_back(record);
        touch();
        if (!ok) {
            ++authFailures;
            res.status = 403;
            res.set_content(answers::tokenRefusal(), "application/json");
            return;
        }
        ++tokenRequests;
        res.set_content(answers::tokenAnswer(currentToken()), "application/json;charset=utf-8");
    }

    std::string newRuleId() { return std::to_string(std::stoull(kFirstRuleId) + nextRule++); }

    void handleRules(const httplib::Request& req, httplib::Response& res) {
        if (!admitBearer(req, res))
            return;
        rateHeaders(res);
        std::lock_guard lock(mutex);
        if (req.method == "GET") {
            res.set_content(answers::rulesListing(rules, kSent), "application/json");
            return;
        }
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (!body.is_object() ||
            !req.get_header_value("Content-Type").starts_with("application/json")) {
            res.status = 400;
            res.set_content(
                v2Problem("Invalid Request", "The body is not JSON.", "invalid-request"),
                "application/problem+json");
            return;
        }
        // A guess: the documentation does not say whether spent usage refuses rules too.
        if (spent != SpentUsage::None && body.contains("add")) {
            spentAnswer(res, spent);
            return;
        }
        if (body.contains("delete")) {
            std::size_t deleted = 0;
            for (const auto& id : body["delete"]["ids"]) {
                const std::string sid = id.is_string() ? id.get_ref<const std::string&>() : "";
                const auto before = rules.size();
                std::erase_if(rules, [&](const FakeRule& r) { return r.id == sid; });
                if (rules.size() != before) {
                    ++deleted;
                    deletedRules.push_back(sid);
                }
            }
            touch();
            res.set_content(answers::rulesDeleted(deleted, kSent), "application/json");
            return;
        }
        if (ruleRefusal == RuleRefusal::CapProblem) {
            res.status = 400;
            res.set_content(
                v2Problem("RulesCapExceeded",
                          "Rule cap exceeded. You cannot add more than 1000 rules.", "rule-cap"),
                "application/problem+json");
            return;
        }
        if (ruleRefusal == RuleRefusal::ClientForbidden) {
            res.status = 403;
            res.set_content(
                v2Problem("Client Forbidden",
                          "This request must be made using an approved developer account that "
                          "is enrolled in the requested endpoint.",
                          "client-forbidden",
                          "\"registration_url\":\"https://developer.twitter.com/en/docs/projects/"
                          "overview\",\"required_enrollment\":\"Appropriate Level of API "
                          "Access\",\"reason\":\"client-not-enrolled\""),
                "application/problem+json");
            return;
        }
        std::vector<FakeRule> created;
        std::vector<std::string> errors;
        std::size_t nInvalid = 0;
        for (const auto& item : body["add"]) {
            const std::string value = textOf(item, "value");
            const std::string tag = textOf(item, "tag");
            const auto same = std::find_if(rules.begin(), rules.end(),
                                           [&](const FakeRule& r) { return r.value == value; });
            std::string error;
            if (ruleRefusal == RuleRefusal::Invalid) {
                error = "{\"value\":" + quotedJson(value) +
                        ",\"details\":[\"Reference to invalid operator 'pelloran'.\","
                        "\"Rules must contain a non-negation term.\"],"
                        "\"title\":\"Invalid Rule\",\"type\":\"https://api.twitter.com/2/"
                        "problems/invalid-rules\"}";
                ++nInvalid;
            } else if (answers::ruleCharacters(value) > options.v2RuleCharacters) {
                error = answers::ruleTooLong(value, options.v2RuleCharacters);
                ++nInvalid;
            } else if (ruleRefusal == RuleRefusal::Cap) {
                error =
                    v2Problem("RuleCapExceeded",
                              "Rule cap exceeded. You cannot add more than 5 rules.", "rule-cap");
            } else if (same != rules.end()) {
                error = answers::duplicateRule(*same);
            } else {
                rules.push_back({newRuleId(), value, tag});
                created.push_back(rules.back());
            }
            if (!error.empty())
                errors.push_back(std::move(error));
        }
        touch();
        res.status = nInvalid > 0 ? 400 : 200;
        res.set_content(answers::rulesAdded(created, body["add"].size(), nInvalid, errors, kSent),
                        "application/json");
    }

    // The rules a post matches, for its matching_rules.
    std::vector<RuleRef> matching(const std::vector<std::string>& values) {
        std::lock_guard lock(mutex);
        std::vector<RuleRef> out;
        for (const FakeRule& r : rules) {
            if (values.empty() || std::find(values.begin(), values.end(), r.value) != values.end())
                out.push_back({r.id, r.tag});
        }
        return out;
    }

    static void spentAnswer(httplib::Response& res, SpentUsage how) {
        res.status = spentUsageStatus(how);
        res.set_content(spentUsageBody(how), how == SpentUsage::Credits402Bare
                                                 ? "text/plain"
                                                 : "application/problem+json");
    }

    void v2StreamRefusal(httplib::Response& res, int status, SpentUsage spentHow = {}) {
        res.status = status;
        if (spentHow != SpentUsage::None) {
            spentAnswer(res, spentHow);
        } else if (status == 429) {
            res.set_content(answers::tooManyConnections(), "application/problem+json");
        } else if (status == 409) {
            res.set_content(answers::noRules(), "application/problem+json");
        } else {
            res.set_content(answers::serviceUnavailable(), "application/problem+json");
        }
        res.set_header("Connection", "close");
    }

    void handleV2Stream(const httplib::Request& req, httplib::Response& res) {
        if (!admitBearer(req, res))
            return;
        StreamPlan plan;
        {
            std::unique_lock lock(mutex);
            // A connection the client has just left is noticed at its next write.
            if (options.v2NewConnectionClosesOld && activeV2 > 0) {
                ++v2Epoch;
                touch();
            }
            changed.wait_for(lock, std::chrono::seconds(1),
                             [&] { return activeV2 == 0 || stopping; });
            if (activeV2 > 0) {
                v2StreamRefusal(res, 429);
                return;
            }
            if (rules.empty()) {
                v2StreamRefusal(res, 409);
                return;
            }
            plan = v2Connections < v2Plans.size() ? v2Plans[v2Connections] : v2After;
            if (spent != SpentUsage::None) {
                plan.status = spentUsageStatus(spent);
                plan.spent = spent;
            }
            ++v2Connections;
            if (plan.status == 200)
                ++activeV2;  // taken now, so that a second connection is refused at once
            touch();
        }
        if (plan.status != 200) {
            v2StreamRefusal(res, plan.status, plan.spent);
            return;
        }
        res.set_chunked_content_provider(
            "application/json",
            [this, plan = std::move(plan), epoch = v2Epoch.load()](std::size_t,
                                                                   httplib::DataSink& sink) {
                const bool finished = runPlan(plan, sink, epoch);
                std::lock_guard lock(mutex);
                --activeV2;
                touch();
                return finished;
            },
            [this](bool success) { (void)success; });
    }

    // The project's usage in the shapes the documentation shows (both with its own example's
    // project id), a refusal, or a body of no documented shape.
    static void usageAnswer(httplib::Response& res, const FakeUsage& u) {
        const std::string used = std::to_string(u.used);
        const std::string cap = std::to_string(u.cap);
        const std::string day = std::to_string(u.resetDay);
        switch (u.shape) {
            case FakeUsage::Shape::Strings:
                res.set_content(answers::v2Usage(u.resetDay, static_cast<std::int64_t>(u.cap),
                                                 kUsageProject, static_cast<std::int64_t>(u.used)),
                                "application/json");
                break;
            case FakeUsage::Shape::Numbers:
                res.set_content("{\"data\":{\"cap_reset_day\":" + day + ",\"project_cap\":" + cap +
                                    ",\"project_id\":\"" + std::string(kUsageProject) +
                                    "\",\"project_usage\":" + used + "}}",
                                "application/json");
                break;
            case FakeUsage::Shape::Refused:
                res.status = 403;
                res.set_content(
                    v2Problem("Client Forbidden",
                              "This request must be made using an approved developer account "
                              "that is enrolled in the requested endpoint.",
                              "client-forbidden", "\"reason\":\"client-not-enrolled\""),
                    "application/problem+json");
                break;
            case FakeUsage::Shape::Unknown:
                res.set_content("{\"usage\":{\"posts_read\":" + used + ",\"limit\":" + cap + "}}",
                                "application/json");
                break;
        }
    }

    void handleUsage(const httplib::Request& req, httplib::Response& res) {
        FakeUsage u;
        {
            std::lock_guard lock(mutex);
            ++usageRequests;
            u = usage;
            touch();
        }
        if (!admitBearer(req, res))
            return;
        rateHeaders(res);
        if (u.delay.count() > 0 && stopWithin(u.delay))
            return;
        usageAnswer(res, u);
        std::lock_guard lock(mutex);
        ++usageAnswers;
        touch();
    }

    const FakeUser* userById(const std::string& id) const {
        for (const auto& [key, u] : users) {
            if (u.id == id)
                return &u;
        }
        return nullptr;
    }

    void handleV2User(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record))
            return;
        rateHeaders(res);
        const std::string name = req.matches[1];
        std::lock_guard lock(mutex);
        if (spent != SpentUsage::None) {
            spentAnswer(res, spent);
            return;
        }
        if (!answers::validUsername(name)) {
            res.status = 400;
            res.set_content(answers::invalidUsername(name), "application/json");
            return;
        }
        if (suspended.count(lower(name)) > 0) {
            res.set_content(answers::userSuspended(name), "application/json");
            return;
        }
        const auto it = users.find(lower(name));
        if (it == users.end()) {
            res.status = options.v2NotFoundStatus;
            res.set_content(answers::userNotFound(name), "application/json");
            return;
        }
        res.set_content(v2User(it->second), "application/json;charset=utf-8");
    }

    void handleV2Tweets(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record))
            return;
        rateHeaders(res);
        std::lock_guard lock(mutex);
        serveV2Page(req.matches[1], record, res);
    }

    void serveV2Page(const std::string& id, const RequestRecord& record, httplib::Response& res) {
        const FakeUser* user = userById(id);
        const auto it = user ? timelines.find(lower(user->screenName)) : timelines.end();
        if (it == timelines.end()) {
            res.set_content(answers::userIdNotFound(id), "application/json");
            return;
        }
        ServedTimeline& t = it->second;
        ++t.requests;
        if (spent != SpentUsage::None || t.spentOnPage == t.requests) {
            spentAnswer(res, spent != SpentUsage::None ? spent : t.spentHow);
            return;
        }
        if (t.isProtected) {
            res.set_content(answers::postsNotAuthorized(id), "application/json");
            return;
        }
        const answers::PageRequest page = answers::readPageRequest(
            param(record, "max_results"),
            t.ignoresPaging ? std::string() : param(record, "pagination_token"));
        if (!page.refusal.empty()) {
            res.status = 400;
            res.set_content(answers::invalidRequest(page.refusal), "application/problem+json");
            return;
        }
        const std::size_t reachable = std::min(kTimelineCap, t.tweets.size());
        if (page.first >= reachable) {
            // As the service ends a timeline: only the way back.
            res.set_content(answers::v2PostsEnd(answers::previousPageToken(page.first)),
                            "application/json");
            return;
        }
        const std::size_t last = std::min(reachable, page.first + page.count);
        std::vector<std::string> posts;
        for (std::size_t i = page.first; i < last; ++i)
            posts.push_back(v2TimelinePost(t.tweets[i], options.v2Text));
        std::optional<std::string> next;
        if (last < reachable || (t.emptyLastPage && !t.ignoresPaging))
            next = answers::nextPageToken(last);
        res.set_content(
            answers::v2PostsPage(posts, t.tweets[page.first].id, t.tweets[last - 1].id, next),
            "application/json;charset=utf-8");
        return;
    }

    void handleShow(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record) || refuseV11(res, false))
            return;
        std::lock_guard lock(mutex);
        const auto it = users.find(lower(param(record, "screen_name")));
        if (it == users.end()) {
            res.status = 404;
            res.set_content(errorsBody(50, "User not found."), "application/json");
            return;
        }
        res.set_content(userJson(it->second), "application/json;charset=utf-8");
    }

    void handleTimeline(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record) || refuseV11(res, false))
            return;
        servePage(record, res);
    }

    void servePage(const RequestRecord& record, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const auto it = timelines.find(lower(param(record, "screen_name")));
        if (it == timelines.end()) {
            serviceError(res, 404);
            return;
        }
        ServedTimeline& t = it->second;
        ++t.requests;
        if (t.isProtected) {
            res.status = 401;
            res.set_content(
                "{\"request\":\"\\/1.1\\/statuses\\/user_timeline.json\",\"error\":\"Not "
                "authorized.\"}",
                "application/json");
            return;
        }
        std::size_t count = 20;
        if (const std::string c = param(record, "count"); !c.empty())
            count = std::clamp<std::size_t>(std::stoul(c), 1, kMaxCount);
        const std::string maxId = param(record, "max_id");
        const std::size_t reachable = std::min(kTimelineCap, t.statuses.size());
        std::size_t first = 0;
        while (first < reachable && !maxId.empty() && !t.ignoresPaging &&
               decimalLess(maxId, t.statuses[first].first))
            ++first;
        std::string body = "[";
        for (std::size_t i = first; i < reachable && i < first + count; ++i) {
            if (i > first)
                body += ',';
            body += t.statuses[i].second;
        }
        body += ']';
        res.set_content(body, "application/json;charset=utf-8");
        return;
    }
};

FakeService::FakeService() : FakeService(Options{}) {}

FakeService::FakeService(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& d = *impl_;
    if (d.options.https) {
        const SelfSignedCert cert = makeSelfSignedCert(d.options.certificateNames);
        caFile_ = uniqueTempFile("pelloran-fake-ca").string();
        std::ofstream(caFile_) << cert.pem;
        d.server = std::make_unique<httplib::SSLServer>(cert.cert.get(), cert.key.get());
    } else {
        d.server = std::make_unique<httplib::Server>();
    }
    if (!d.server->is_valid())
        throw std::runtime_error("fake service: server not valid");

    // httplib owns the queue it gets; each long-lived stream holds one of its threads.
    const std::size_t threads = d.options.threads;
    d.server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    d.server->set_keep_alive_max_count(100000);  // one connection may serve a whole timeline
    d.server->set_keep_alive_timeout(30);
    // Small answers (a v2 page is a few kilobytes) would otherwise wait for the client's delayed
    // ACK between the header and the body.
    d.server->set_tcp_nodelay(true);
    d.server->set_write_timeout(std::chrono::seconds(2));

    d.server->Post(kStreamPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleStream(req, res);
    });
    d.server->Get(kShowPath, d.withFaults(&Impl::handleShow));
    d.server->Get(kTimelinePath, d.withFaults(&Impl::handleTimeline));
    d.server->Post(kTokenPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleToken(req, res);
    });
    d.server->Get(kV2RulesPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleRules(req, res);
    });
    d.server->Post(kV2RulesPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleRules(req, res);
    });
    d.server->Get(kV2StreamPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleV2Stream(req, res);
    });
    d.server->Get(kUsagePath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleUsage(req, res);
    });
    d.server->Get(R"(/2/users/by/username/(.*))", d.withFaults(&Impl::handleV2User));
    d.server->Get(R"(/2/users/([0-9]+)/tweets)", d.withFaults(&Impl::handleV2Tweets));
    d.server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 404 && res.body.empty())
            serviceError(res, 404);
    });

    port_ = d.server->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("fake service: cannot bind 127.0.0.1");
    d.listener = std::thread([&d] { d.server->listen_after_bind(); });
    // stop() does nothing before the accept loop runs, so do not return before it does.
    while (!d.server->is_running())
        std::this_thread::yield();
}

FakeService::~FakeService() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->touch();
    }
    impl_->server->stop();
    impl_->listener.join();
    if (!caFile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(caFile_, ignored);
    }
}

std::string FakeService::baseUrl() const {
    return std::string(impl_->options.https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_);
}

void FakeService::setStreamPlans(std::vector<StreamPlan> plans, StreamPlan after) {
    std::lock_guard lock(impl_->mutex);
    impl_->plans = std::move(plans);
    impl_->after = std::move(after);
}

void FakeService::addUser(FakeUser user) {
    std::lock_guard lock(impl_->mutex);
    impl_->users[lower(user.screenName)] = std::move(user);
}

void FakeService::setTimeline(const std::string& screenName, FakeTimeline timeline) {
    ServedTimeline served;
    served.isProtected = timeline.isProtected;
    served.ignoresPaging = timeline.ignoresPaging;
    served.spentOnPage = timeline.spentOnPage;
    served.spentHow = timeline.spentHow;
    served.emptyLastPage = timeline.emptyLastPage;
    served.tweets = timeline.statuses;
    served.statuses.reserve(timeline.statuses.size());
    for (const Tweet& t : timeline.statuses)
        served.statuses.emplace_back(t.id, tweetJson(t));
    std::lock_guard lock(impl_->mutex);
    impl_->timelines[lower(screenName)] = std::move(served);
}

void FakeService::failRequests(const std::string& path, RequestFault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[path].faults.push_back(fault);
}

void FakeService::setUserSuspended(const std::string& screenName) {
    std::lock_guard lock(impl_->mutex);
    impl_->suspended.insert(lower(screenName));
}

void FakeService::setV2StreamPlans(std::vector<StreamPlan> plans, StreamPlan after) {
    std::lock_guard lock(impl_->mutex);
    impl_->v2Plans = std::move(plans);
    impl_->v2After = std::move(after);
}

void FakeService::addRule(const std::string& value, const std::string& tag) {
    std::lock_guard lock(impl_->mutex);
    impl_->rules.push_back({impl_->newRuleId(), value, tag});
    impl_->touch();
}

void FakeService::deleteRulesAsAnotherClient(const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    std::erase_if(impl_->rules,
                  [&](const FakeRule& r) { return value.empty() || r.value == value; });
    impl_->touch();
}

void FakeService::refuseRules(RuleRefusal why) {
    std::lock_guard lock(impl_->mutex);
    impl_->ruleRefusal = why;
}

void FakeService::spendUsage(SpentUsage how) {
    std::lock_guard lock(impl_->mutex);
    impl_->spent = how;
    impl_->touch();
}

void FakeService::revokeBearerToken() {
    std::lock_guard lock(impl_->mutex);
    ++impl_->tokenGeneration;
    impl_->touch();
}

void FakeService::setUsage(FakeUsage usage) {
    std::lock_guard lock(impl_->mutex);
    impl_->usage = usage;
}

std::size_t FakeService::usageRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->usageRequests;
}

std::size_t FakeService::usageAnswers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->usageAnswers;
}

std::size_t FakeService::v2StreamConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->v2Connections;
}

std::size_t FakeService::activeV2Streams() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->activeV2;
}

std::size_t FakeService::tokenRequests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tokenRequests;
}

std::vector<FakeRule> FakeService::rules() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->rules;
}

std::vector<std::string> FakeService::deletedRules() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->deletedRules;
}

std::size_t FakeService::streamConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->streamConnections;
}

std::size_t FakeService::activeStreams() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->activeStreams;
}

std::vector<std::string> FakeService::trackPhrases() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tracks;
}

std::size_t FakeService::authFailures() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->authFailures;
}

std::vector<RequestRecord> FakeService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::size_t FakeService::connectionsFor(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::set<int> ports;
    for (const RequestRecord& r : impl_->records) {
        if (r.path == path)
            ports.insert(r.remotePort);
    }
    return ports.size();
}

bool FakeService::waitFor(const std::function<bool()>& cond,
                          std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(impl_->mutex);
            seen = impl_->generation;
        }
        if (cond())
            return true;
        std::unique_lock lock(impl_->mutex);
        // Re-check at least every 20 ms: cond may depend on things outside the fake.
        const auto until =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        impl_->changed.wait_until(lock, until, [&] { return impl_->generation != seen; });
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            return cond();
        }
    }
}

}  // namespace fake
