#include "support/fake_service.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/fake_oauth_check.h"
#include "support/self_signed_cert.h"

namespace fake {
namespace {

constexpr std::size_t kTimelineCap = 3200;
constexpr std::size_t kMaxCount = 200;
const char* const kStreamPath = "/1.1/statuses/filter.json";
const char* const kShowPath = "/1.1/users/show.json";
const char* const kTimelinePath = "/1.1/statuses/user_timeline.json";

std::string errorsBody(int code, const std::string& message) {
    return "{\"errors\":[{\"code\":" + std::to_string(code) +
           ",\"message\":" + jsonString(message) + "}]}";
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
            res.set_content(errorsBody(64, "Your account is suspended and is not permitted to "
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
    int failOnPage = 0;
    int stallOnPage = 0;
    int requests = 0;
};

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

StreamPlan StreamPlan::refuse(int status) {
    StreamPlan p;
    p.status = status;
    return p;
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
        const SignatureCheck check = checkSignature(req, scheme, options.auth);
        record.method = req.method;
        record.path = req.path;
        record.params = check.params;
        record.userAgent = req.get_header_value("User-Agent");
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

    void handleStream(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record))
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

    // Plays one connection's plan. Returning false makes the server close the connection.
    bool runPlan(const StreamPlan& plan, httplib::DataSink& sink) {
        const auto send = [&](std::string_view data) {
            return !isStopping() && sink.write(data.data(), data.size());
        };
        for (const StreamStep& step : plan.steps) {
            switch (step.kind) {
                case StreamStep::Kind::Message:
                    if (!send(step.text + "\r\n"))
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
                case StreamStep::Kind::Pause:
                    if (stopWithin(step.pause))
                        return false;
                    break;
                case StreamStep::Kind::Flood: {
                    const std::string one = step.text + "\r\n";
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
            case StreamPlan::End::Hold:
                while (!stopWithin(plan.keepAliveEvery)) {
                    if (!sink.write("\r\n", 2))
                        return false;
                }
                return false;
            case StreamPlan::End::Stall:
                while (!stopWithin(std::chrono::hours(1))) {
                }
                return false;
        }
        return false;
    }

    void handleShow(const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        if (!admit(req, res, record))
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
        if (!admit(req, res, record))
            return;
        if (servePage(record, res)) {
            // A stalled page: nothing at all until the fake stops.
            while (!stopWithin(std::chrono::hours(1))) {
            }
        }
    }

    // Fills in the answer; true when this page is to stall instead.
    bool servePage(const RequestRecord& record, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const auto it = timelines.find(lower(param(record, "screen_name")));
        if (it == timelines.end()) {
            serviceError(res, 404);
            return false;
        }
        ServedTimeline& t = it->second;
        ++t.requests;
        if (t.isProtected) {
            res.status = 401;
            res.set_content(
                "{\"request\":\"\\/1.1\\/statuses\\/user_timeline.json\",\"error\":\"Not "
                "authorized.\"}",
                "application/json");
            return false;
        }
        if (t.stallOnPage == t.requests)
            return true;
        if (t.failOnPage == t.requests) {
            serviceError(res, 500);
            return false;
        }
        std::size_t count = 20;
        if (const std::string c = param(record, "count"); !c.empty())
            count = std::clamp<std::size_t>(std::stoul(c), 1, kMaxCount);
        const std::string maxId = param(record, "max_id");
        const std::size_t reachable = std::min(kTimelineCap, t.statuses.size());
        std::size_t first = 0;
        while (first < reachable && !maxId.empty() && decimalLess(maxId, t.statuses[first].first))
            ++first;
        std::string body = "[";
        for (std::size_t i = first; i < reachable && i < first + count; ++i) {
            if (i > first)
                body += ',';
            body += t.statuses[i].second;
        }
        body += ']';
        res.set_content(body, "application/json;charset=utf-8");
        return false;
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
    d.server->set_write_timeout(std::chrono::seconds(2));

    d.server->Post(kStreamPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleStream(req, res);
    });
    d.server->Get(kShowPath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleShow(req, res);
    });
    d.server->Get(kTimelinePath, [&d](const httplib::Request& req, httplib::Response& res) {
        d.handleTimeline(req, res);
    });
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
    served.failOnPage = timeline.failOnPage;
    served.stallOnPage = timeline.stallOnPage;
    served.statuses.reserve(timeline.statuses.size());
    for (const Tweet& t : timeline.statuses)
        served.statuses.emplace_back(t.id, tweetJson(t));
    std::lock_guard lock(impl_->mutex);
    impl_->timelines[lower(screenName)] = std::move(served);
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
