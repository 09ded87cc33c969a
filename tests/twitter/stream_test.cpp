// SPDX-License-Identifier: Apache-2.0
// The filtered stream over real HTTP against the loopback fake of the service.

#include "twitter/stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/twitter/stream_test_support.h"
#include "twitter/connection/message_framer.h"
#include "twitter/http/curl_handles.h"

namespace twitter {
namespace {

using namespace std::chrono_literals;
using fake::StreamPlan;
using fake::StreamStep;
using std::chrono::milliseconds;

std::string tweet(int n) {
    fake::Tweet t;
    t.id = std::to_string(1234567890123456000 + n);
    t.text = "tweet " + std::to_string(n) + " caf\xc3\xa9";
    return fake::tweetJson(t);
}

StreamPlan plan(std::vector<StreamStep> steps, StreamPlan::End end = StreamPlan::End::Hold) {
    StreamPlan p;
    p.steps = std::move(steps);
    p.end = end;
    return p;
}

StreamPlan messagesPlan(std::vector<std::string> texts,
                        StreamPlan::End end = StreamPlan::End::Hold) {
    std::vector<StreamStep> steps;
    for (std::string& text : texts)
        steps.push_back(StreamStep::message(std::move(text)));
    return plan(std::move(steps), end);
}

// Keep-alives far more often than a short stall timeout, so that only the planned stall counts.
StreamPlan lively(StreamPlan p) {
    p.keepAliveEvery = 20ms;
    return p;
}

// One stream against one fake, torn down stream first.
struct Harness {
    explicit Harness(fake::FakeService::Options fakeOptions = {}, bool blockingSleep = false)
        : fake(std::move(fakeOptions)), sleeper(blockingSleep) {}
    // disconnect leaves a thread that is slow to end (a TLS handshake under a sanitizer, say)
    // to end by itself; it still calls the sleeper, so the harness waits for it.
    ~Harness() {
        if (stream) {
            stream->disconnect();
            eventually([&] { return !stream->running(); });
        }
    }

    StreamOptions options() {
        StreamOptions o;
        o.baseUrl = fake.baseUrl();
        o.sleep = [this](milliseconds wait, const std::function<bool()>& cancelled) {
            return sleeper(wait, cancelled);
        };
        return o;
    }

    Stream& start(StreamOptions o, Auth auth = fake::fakeAuth(), std::string track = "pelloran") {
        stream = std::make_unique<Stream>(auth, listener, std::move(o));
        stream->filter({std::move(track)});
        return *stream;
    }
    Stream& start() { return start(options()); }

    fake::FakeService fake;
    RecordingSleep sleeper;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::unique_ptr<Stream> stream;
};

// A loopback port that refuses connections, or (listening) takes them and never says a word.
class SilentPort {
  public:
    explicit SilentPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            (listening && ::listen(fd_, 8) != 0))
            throw std::runtime_error("cannot set up a loopback port");
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() {
        for (int fd : accepted_)
            ::close(fd);
        ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::string url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

    // Waits for a client and keeps its connection open, unanswered.
    bool acceptOne() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10'000) != 1)
            return false;
        const int fd = ::accept(fd_, nullptr, nullptr);
        if (fd >= 0)
            accepted_.push_back(fd);
        return fd >= 0;
    }

  private:
    int fd_;
    int port_ = 0;
    std::vector<int> accepted_;
};

// --- Faults: what each one delivers, how long the stream waits, and whether it ends ----------

struct FaultCase {
    std::string name;
    std::vector<StreamPlan> plans;  // the first connections
    StreamPlan after;               // every later one
    std::vector<std::string> expected;
    std::vector<long long> waits;  // ms, as the injected sleep saw them
    std::size_t connections;
    bool ends = false;  // a final error: the stream stops by itself
    milliseconds stallTimeout = 90s;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FaultCase> faultCases() {
    const std::string big = fake::tweetOfSize(2 * 1024 * 1024);
    std::vector<FaultCase> cases = {
        {"KeepAlivesAndNotices",
         {},
         plan({StreamStep::keepAlive(), StreamStep::message(fake::limitNotice(7)),
               StreamStep::keepAlive(), StreamStep::keepAlive(),
               StreamStep::message(fake::deleteNotice("1234567890123456789", "2244994945")),
               StreamStep::message(tweet(1))}),
         {fake::limitNotice(7), fake::deleteNotice("1234567890123456789", "2244994945"), tweet(1)},
         {},
         1},
        {"SlowDrip",
         {},
         plan({StreamStep::drip(tweet(1), 3, 1ms), StreamStep::drip(tweet(2), 700, 5ms)}),
         {tweet(1), tweet(2)},
         {},
         1},
        {"TwoMegabyteMessage",
         {},
         messagesPlan({tweet(1), big, tweet(2)}),
         {tweet(1), big, tweet(2)},
         {},
         1},
        {"MessagePastTheCapDropsTheConnectionAndBacksOff",
         {plan(
             {StreamStep::message(tweet(1)),
              StreamStep::drip(std::string(MessageFramer::kMaxMessageBytes + 3 * 1024 * 1024, 'x'),
                               1024 * 1024, 0ms)})},
         messagesPlan({tweet(2)}),
         {tweet(1), tweet(2)},
         {250},
         2},
        {"CleanDropReconnectsAtOnce",
         {messagesPlan({tweet(1), tweet(2), tweet(3)}, StreamPlan::End::Close)},
         messagesPlan({tweet(4), tweet(5)}),
         {tweet(1), tweet(2), tweet(3), tweet(4), tweet(5)},
         {},
         2},
        {"DropMidMessageDeliversNoPart",
         {plan({StreamStep::message(tweet(1)), StreamStep::message(tweet(2)),
                StreamStep::partial(tweet(3), 40)})},
         messagesPlan({tweet(3), tweet(4)}),
         {tweet(1), tweet(2), tweet(3), tweet(4)},
         {},
         2},
        {"DropBetweenCrAndLf",
         {plan({StreamStep::message(tweet(1)), StreamStep::partial(tweet(2) + "\r", 10'000)})},
         messagesPlan({tweet(2)}),
         {tweet(1), tweet(2)},
         {},
         2},
        {"StallIsADrop",
         {messagesPlan({tweet(1)}, StreamPlan::End::Stall)},
         lively(messagesPlan({tweet(2)})),
         {tweet(1), tweet(2)},
         {},
         2,
         false,
         1s},
        {"AcceptedAndDroppedBeforeAnyByteBacksOff",
         {plan({}, StreamPlan::End::Close), plan({}, StreamPlan::End::Close),
          plan({}, StreamPlan::End::Close)},
         messagesPlan({tweet(1)}),
         {tweet(1)},
         {250, 500},
         4},
        {"EnhanceYourCalm420",
         {StreamPlan::refuse(420), StreamPlan::refuse(420)},
         messagesPlan({tweet(1)}),
         {tweet(1)},
         {60'000, 120'000},
         3},
        {"TooManyRequests429",
         {StreamPlan::refuse(429), StreamPlan::refuse(429), StreamPlan::refuse(429)},
         messagesPlan({tweet(1)}),
         {tweet(1)},
         {60'000, 120'000, 240'000},
         4},
        {"ServiceUnavailable503",
         {StreamPlan::refuse(503), StreamPlan::refuse(503), StreamPlan::refuse(503)},
         messagesPlan({tweet(1)}),
         {tweet(1)},
         {5'000, 10'000, 20'000},
         4},
    };
    for (int status : {401, 403, 404, 406, 413, 416}) {
        cases.push_back({"Final" + std::to_string(status),
                         {StreamPlan::refuse(status)},
                         messagesPlan({tweet(1)}),
                         {},
                         {},
                         1,
                         true});
    }
    return cases;
}

class StreamFault : public testing::TestWithParam<FaultCase> {};

TEST_P(StreamFault, DeliversEveryCompleteMessageOnceAndWaitsAsDocumented) {
    const FaultCase& c = GetParam();
    Harness h;
    h.fake.setStreamPlans(c.plans, c.after);
    StreamOptions o = h.options();
    o.stallTimeout = c.stallTimeout;
    Stream& stream = h.start(std::move(o));
    if (c.ends) {
        EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    } else {
        EXPECT_TRUE(h.listener->waitForCount(c.expected.size()));
        EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.streamConnections() >= c.connections; }));
        EXPECT_TRUE(stream.running());
    }
    stream.disconnect();
    // disconnect waits a moment for the thread and then leaves it to end by itself.
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    // Compared whole, so a duplicate, a joined pair or a fragment shows as a difference.
    const std::vector<std::string> got = h.listener->messages();
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_TRUE(got == c.expected);
    EXPECT_EQ(h.sleeper.waits(), c.waits);
    EXPECT_EQ(h.fake.streamConnections(), c.connections);
    EXPECT_EQ(h.fake.authFailures(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamFault, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& row) {
                             return row.param.name;
                         });

// --- The request -------------------------------------------------------------------------------

TEST(StreamRequest, SignedPostWithTheTrackPhraseExactlyAsTyped) {
    Harness h;
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    const std::string typed = "#Caf\xc3\xa9 @who? a+b&c=d, 100%";
    Stream& stream = h.start(h.options(), fake::fakeAuth(), typed);
    ASSERT_TRUE(h.listener->waitForCount(1));
    stream.disconnect();
    EXPECT_EQ(h.fake.trackPhrases(), std::vector<std::string>{typed});
    const std::vector<fake::RequestRecord> requests = h.fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/1.1/statuses/filter.json");
    EXPECT_EQ(requests[0].userAgent, userAgent());
    EXPECT_TRUE(requests[0].authorized);
}

TEST(StreamRequest, WrongSecretIsRefusedAndEndsTheStreamTellingItsOwnerOnce) {
    Harness h;
    const Auth good = fake::fakeAuth();
    const Auth wrong = Auth(good.consumerKey(), good.consumerSecret() + "x")
                           .withAccessToken(good.accessToken(), good.accessSecret());
    auto events = std::make_shared<RecordingEvents>();
    StreamOptions o = h.options();
    o.events = events;
    Stream& stream = h.start(std::move(o), wrong);
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    const std::vector<std::string> gaveUp = events->gaveUp();
    EXPECT_EQ(h.fake.authFailures(), 1u);
    EXPECT_TRUE(h.listener->messages().empty());
    EXPECT_TRUE(h.sleeper.waits().empty());
    ASSERT_EQ(gaveUp.size(), 1u);
    EXPECT_NE(gaveUp[0].find("HTTP 401"), std::string::npos) << gaveUp[0];
    EXPECT_NE(gaveUp[0].find("Could not authenticate you."), std::string::npos) << gaveUp[0];
    for (const std::string& secret :
         {wrong.consumerKey(), wrong.consumerSecret(), wrong.accessToken(), wrong.accessSecret()})
        EXPECT_EQ(gaveUp[0].find(secret), std::string::npos);
}

TEST(StreamRequest, NetworkErrorsBackOffLinearly) {
    Harness h;
    const SilentPort refusing(false);
    StreamOptions o = h.options();
    o.baseUrl = refusing.url("http");
    Stream& stream = h.start(std::move(o));
    ASSERT_TRUE(h.sleeper.waitForCount(4));
    stream.disconnect();
    const std::vector<long long> waits = h.sleeper.waits();
    EXPECT_EQ(std::vector<long long>(waits.begin(), waits.begin() + 4),
              (std::vector<long long>{250, 500, 750, 1000}));
}

// --- TLS -----------------------------------------------------------------------------------------

TEST(StreamTls, TrustedCertificateCarriesTheStream) {
    Harness h({.https = true});
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    StreamOptions o = h.options();
    o.caFile = h.fake.caFile();
    Stream& stream = h.start(std::move(o));
    EXPECT_TRUE(h.listener->waitForCount(1));
    stream.disconnect();
    EXPECT_EQ(h.listener->messages(), std::vector<std::string>{tweet(1)});
}

TEST(StreamTls, UntrustedCertificateIsRefused) {
    Harness h({.https = true});
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    Stream& stream = h.start();  // the system's store does not know the fake's certificate
    ASSERT_TRUE(h.sleeper.waitForCount(1));
    stream.disconnect();
    EXPECT_TRUE(h.listener->messages().empty());
    EXPECT_EQ(h.fake.streamConnections(), 0u);  // no request got through the handshake
    EXPECT_EQ(h.sleeper.waits().front(), 250);
}

// --- What standard error says --------------------------------------------------------------------

TEST(StreamReport, OneLinePerFailureReconnectAndGiveUpWithoutCredentials) {
    Harness h;
    h.fake.setStreamPlans({StreamPlan::refuse(420), StreamPlan::refuse(503)},
                          StreamPlan::refuse(401));
    testing::internal::CaptureStderr();
    Stream& stream = h.start();
    const bool ended = eventually([&] { return !stream.running(); });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(err.substr(at, end - at));
    ASSERT_EQ(lines.size(), 6u) << err;
    EXPECT_NE(lines[0].find("420"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Exceeded connect limit"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("reconnecting in 1 min"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("503"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("reconnecting in 5 s"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("401"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("giving up"), std::string::npos) << lines[5];
    const Auth auth = fake::fakeAuth();
    for (const std::string& secret :
         {auth.consumerKey(), auth.consumerSecret(), auth.accessToken(), auth.accessSecret()})
        EXPECT_EQ(err.find(secret), std::string::npos);
    EXPECT_EQ(err.find("oauth_"), std::string::npos);
}

// --- disconnect ----------------------------------------------------------------------------------

// Far above what disconnect takes; only there so that a hang fails instead of blocking.
constexpr milliseconds promptly = 2s;

milliseconds timed(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

struct DisconnectCase {
    std::string name;
    // Starts the stream and returns once it is in the state; false if it never got there.
    std::function<bool(Harness&, std::unique_ptr<SilentPort>&)> reach;
    bool blockingSleep = false;
};

void PrintTo(const DisconnectCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<DisconnectCase> disconnectCases() {
    const auto silent = [](const char* scheme) {
        return [scheme](Harness& h, std::unique_ptr<SilentPort>& port) {
            port = std::make_unique<SilentPort>(true);
            StreamOptions o = h.options();
            o.baseUrl = port->url(scheme);
            h.start(std::move(o));
            return port->acceptOne();
        };
    };
    return {
        {"Reading",
         [](Harness& h, std::unique_ptr<SilentPort>&) {
             h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
             h.start();
             return h.listener->waitForCount(1);
         }},
        {"Stalled",
         [](Harness& h, std::unique_ptr<SilentPort>&) {
             h.fake.setStreamPlans({}, messagesPlan({tweet(1)}, StreamPlan::End::Stall));
             h.start();
             return h.listener->waitForCount(1);
         }},
        {"AwaitingTheAnswer", silent("http")},
        {"InTheTlsHandshake", silent("https")},
        {"WaitingToReconnect",
         [](Harness& h, std::unique_ptr<SilentPort>&) {
             h.fake.setStreamPlans({}, StreamPlan::refuse(503));
             h.start();
             return h.sleeper.waitForCount(1);
         },
         true},
        {"WaitingInTheBuiltInSleep",
         [](Harness& h, std::unique_ptr<SilentPort>&) {
             h.fake.setStreamPlans({}, StreamPlan::refuse(503));
             StreamOptions o = h.options();
             o.sleep = nullptr;  // the stream's own 5 s back-off
             h.start(std::move(o));
             return h.fake.waitFor([&] { return h.fake.streamConnections() == 1; });
         }},
    };
}

class StreamDisconnect : public testing::TestWithParam<DisconnectCase> {};

TEST_P(StreamDisconnect, EndsConnectionAndThreadPromptly) {
    const DisconnectCase& c = GetParam();
    Harness h({}, c.blockingSleep);
    std::unique_ptr<SilentPort> port;
    ASSERT_TRUE(c.reach(h, port));
    EXPECT_TRUE(h.stream->running());
    // disconnect returns within a second and the thread ends by itself soon after, whatever it
    // was doing (under a sanitizer a TLS teardown can outlast disconnect's own short wait).
    EXPECT_LT(timed([&] { h.stream->disconnect(); }), 1s);
    EXPECT_TRUE(eventually([&] { return !h.stream->running(); }, promptly));
    EXPECT_LT(timed([&] { h.stream->disconnect(); }), 1s);  // again: nothing left to do
    EXPECT_LE(h.fake.streamConnections(), 1u);
}

INSTANTIATE_TEST_SUITE_P(States, StreamDisconnect, testing::ValuesIn(disconnectCases()),
                         [](const testing::TestParamInfo<DisconnectCase>& row) {
                             return row.param.name;
                         });

TEST(StreamDisconnectFrom, InsideTheListenerStopsAfterThatMessage) {
    Harness h;
    h.fake.setStreamPlans({}, plan({StreamStep::flood(tweet(1), 100)}));
    Stream* self = nullptr;
    h.listener->hook = [&self](std::string_view) -> std::optional<bool> {
        self->disconnect();
        self->disconnect();
        return true;
    };
    // The hook reads self on the stream's thread, so it is set before the thread starts.
    h.stream = std::make_unique<Stream>(fake::fakeAuth(), h.listener, h.options());
    self = h.stream.get();
    self->filter({"pelloran"});
    EXPECT_TRUE(eventually([&] { return !self->running(); }));
    EXPECT_EQ(h.listener->messages().size(), 1u);
    EXPECT_EQ(h.fake.streamConnections(), 1u);
}

TEST(StreamDisconnectFrom, ListenerAnsweringFalseEndsTheStream) {
    Harness h;
    h.fake.setStreamPlans({}, plan({StreamStep::flood(tweet(1), 100)}));
    int seen = 0;  // only the stream's thread touches it
    h.listener->hook = [&seen](std::string_view) -> std::optional<bool> {
        return ++seen < 3 ? std::optional<bool>() : std::optional<bool>(false);
    };
    Stream& stream = h.start();
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    EXPECT_EQ(h.listener->messages().size(), 3u);
    EXPECT_EQ(h.fake.streamConnections(), 1u);
}

TEST(StreamDisconnectFrom, SeveralThreadsAtOnce) {
    Harness h;
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    Stream& stream = h.start();
    ASSERT_TRUE(h.listener->waitForCount(1));
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] { stream.disconnect(); });
    for (std::thread& t : callers)
        t.join();
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
}

TEST(StreamDisconnectFrom, BeforeFilterLeavesNothingToRun) {
    Harness h;
    Stream stream(fake::fakeAuth(), h.listener, h.options());
    stream.disconnect();
    stream.filter({"pelloran"});
    EXPECT_FALSE(stream.running());
    EXPECT_EQ(h.fake.streamConnections(), 0u);
}

// Tells when the stream's thread has let go of it, the very last thing the thread does.
struct WatchedListener : RecordingListener {
    ~WatchedListener() override { gone.set_value(); }
    std::promise<void> gone;
};

TEST(StreamDisconnectFrom, DestroyingTheStreamInsideTheListenerLetsTheThreadRunOut) {
    fake::FakeService service;
    service.setStreamPlans({}, plan({StreamStep::flood(tweet(1), 100)}));
    StreamOptions options;
    options.baseUrl = service.baseUrl();
    auto listener = std::make_shared<WatchedListener>();
    std::future<void> gone = listener->gone.get_future();
    auto stream = std::make_unique<Stream>(fake::fakeAuth(), listener, options);
    listener->hook = [&stream](std::string_view) -> std::optional<bool> {
        stream.reset();
        return true;
    };
    listener.reset();  // from here on only the stream holds it
    stream->filter({"pelloran"});
    EXPECT_EQ(gone.wait_for(10s), std::future_status::ready);
}

TEST(StreamListenerFailure, IsReportedAndTheStreamGoesOn) {
    Harness h;
    h.fake.setStreamPlans({}, messagesPlan({tweet(1), tweet(2)}));
    int calls = 0;  // only the stream's thread touches it
    h.listener->hook = [&calls](std::string_view) -> std::optional<bool> {
        if (++calls == 1)
            throw std::runtime_error("disk full");
        return true;
    };
    testing::internal::CaptureStderr();
    Stream& stream = h.start();
    const bool both = h.listener->waitForCount(2);
    stream.disconnect();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(both);
    EXPECT_NE(err.find("disk full"), std::string::npos) << err;
    EXPECT_EQ(h.fake.streamConnections(), 1u);
}

}  // namespace
}  // namespace twitter

namespace twitter {
namespace {

// --- Threads and descriptors ---------------------------------------------------------------------

std::size_t entriesIn(const char* dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

std::size_t openDescriptors() {
    return entriesIn("/proc/self/fd");
}

std::size_t threads() {
    return entriesIn("/proc/self/task");
}

TEST(StreamEnd, DisconnectReturnsPromptlyWhileTheNameLookupHangs) {
    Harness h;
    std::atomic<bool> lookingUp{false};
    StreamOptions o = h.options();
    // A resolver that never answers in time and cannot be interrupted, as getaddrinfo is.
    o.beforeConnect = [&lookingUp] {
        lookingUp = true;
        std::this_thread::sleep_for(3s);
    };
    Stream& stream = h.start(std::move(o));
    ASSERT_TRUE(eventually([&] { return lookingUp.load(); }));
    EXPECT_LT(timed([&] { stream.disconnect(); }), 1s);
    EXPECT_LT(timed([&] { h.stream.reset(); }), 1s);  // nor does the destructor wait
    // The thread ends by itself once the lookup returns, and never connects.
    EXPECT_TRUE(eventually([&] { return h.listener.use_count() == 1; }, 10s));
    EXPECT_EQ(h.fake.streamConnections(), 0u);
}

TEST(StreamEnd, ManyRunsAndStopsHoldNoGrowingDescriptorsOrThreads) {
    Harness h;
    h.fake.setStreamPlans({}, lively(messagesPlan({tweet(1)})));
    const auto cycle = [&] {
        auto listener = std::make_shared<RecordingListener>();
        Stream stream(fake::fakeAuth(), listener, h.options());
        stream.filter({"pelloran"});
        ASSERT_TRUE(listener->waitForCount(1));
        stream.disconnect();
    };
    cycle();  // libcurl's and the fake's one-time set-up
    ASSERT_TRUE(h.fake.waitFor([&] { return h.fake.activeStreams() == 0; }));
    const std::size_t fds = openDescriptors();
    const std::size_t tasks = threads();
    for (int i = 0; i < 40; ++i)
        cycle();
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.activeStreams() == 0; }));
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= fds && threads() <= tasks; }))
        << openDescriptors() << " descriptors (" << fds << " before), " << threads() << " threads ("
        << tasks << " before)";
    EXPECT_EQ(h.fake.streamConnections(), 41u);
}

}  // namespace
}  // namespace twitter
