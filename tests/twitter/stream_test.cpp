// SPDX-License-Identifier: Apache-2.0
// The filtered stream over real HTTP against the loopback fake of the service: the request, TLS,
// the lines on standard error, disconnecting (the faults of a connection, over either API:
// stream_fault_test.cpp).

#include "twitter/stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "tests/twitter/stream_posts.h"
#include "twitter/connection/message_framer.h"
#include "twitter/http/curl_handles.h"

namespace twitter {
namespace {

// One stream against one fake, torn down stream first.
struct Harness {
    explicit Harness(fake::FakeService::Options fakeOptions = {}, bool blockingSleep = false)
        : fake(std::move(fakeOptions)), sleeper(blockingSleep) {}
    // disconnect leaves a thread that is slow to end (a TLS handshake under a sanitizer, say)
    // to end by itself; it still calls the sleeper, so the harness waits for it.
    ~Harness() {
        // Null when a test builds its own Stream or destroys this one early.
        if (stream) {
            stream->disconnect();
            eventually([&] { return !stream->running(); });
        }
    }

    StreamOptions options() {
        StreamOptions o;
        o.baseUrl = fake.baseUrl();
        // The lambda keeps a pointer to the harness, so a stream made from these options must have
        // ended before the harness goes away.
        o.sleep = [this](milliseconds wait, const std::function<bool()>& cancelled) {
            return sleeper(wait, cancelled);
        };
        return o;
    }

    Stream& start(StreamOptions o, Auth auth = fake::fakeAuth(), std::string track = "pelloran") {
        // Storing the stream before filter starts it lets the destructor stop it even when a test
        // returns early. The returned reference is valid as long as the harness keeps this stream;
        // a second call would replace it.
        stream = std::make_unique<Stream>(auth, listener, std::move(o));
        stream->filter({std::move(track)});
        return *stream;
    }
    Stream& start() { return start(options()); }

    fake::FakeService fake;
    RecordingSleep sleeper;
    // Shared with the stream, so the use count tells whether the stream and its thread still hold
    // it. One of the StreamEnd tests waits for it to fall to 1.
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    // Declared last, so it is destroyed first, while the listener, the sleeper and the fake still
    // exist.
    std::unique_ptr<Stream> stream;
};

// A loopback port that refuses connections, or (listening) takes them and never says a word.
class SilentPort {
  public:
    explicit SilentPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // The port stays zero, which asks the system for a free one; getsockname then reads back
        // which it was. Binding without listening keeps the port reserved while connections to it
        // are refused.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            (listening && ::listen(fd_, 8) != 0))
            throw std::runtime_error("cannot set up a loopback port");
        // The address holds the port in network byte order, while url() needs the plain number.
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() {
        for (int fd : accepted_)
            ::close(fd);
        ::close(fd_);
    }
    // The destructor closes the descriptors, so a copy would close them a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::string url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

    // Waits for a client and keeps its connection open, unanswered.
    bool acceptOne() {
        pollfd p{fd_, POLLIN, 0};
        // Waiting in poll first puts a limit of ten seconds on it. If no client comes, the answer
        // is false, where accept alone would block for good.
        if (::poll(&p, 1, 10'000) != 1)
            return false;
        const int fd = ::accept(fd_, nullptr, nullptr);
        // The descriptor is kept until the destructor runs. Closing it here would show the client
        // an ended connection instead of silence.
        if (fd >= 0)
            accepted_.push_back(fd);
        return fd >= 0;
    }

  private:
    int fd_;
    int port_ = 0;
    std::vector<int> accepted_;
};

// --- The request -------------------------------------------------------------------------------

TEST(StreamRequest, SignedPostWithTheTrackPhraseExactlyAsTyped) {
    Harness h;
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    // Characters that a form body treats specially: unescaped, "&" would start another parameter
    // and "+" would be read as a space. The phrase the fake decodes must equal this one byte for
    // byte.
    const std::string typed = "#Caf\xc3\xa9 @who? a+b&c=d, 100%";
    Stream& stream = h.start(h.options(), fake::fakeAuth(), typed);
    ASSERT_TRUE(h.listener->waitForCount(1));
    stream.disconnect();
    EXPECT_EQ(h.fake.trackPhrases(), std::vector<std::string>{typed});
    const std::vector<fake::RequestRecord> requests = h.fake.requests();
    // An ASSERT, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/1.1/statuses/filter.json");
    EXPECT_EQ(requests[0].userAgent, userAgent());
    EXPECT_TRUE(requests[0].authorized);
}

TEST(StreamRequest, WrongSecretIsRefusedAndEndsTheStreamTellingItsOwnerOnce) {
    Harness h;
    const Auth good = fake::fakeAuth();
    // Only the consumer secret differs, so the keys and tokens are known to the fake and it is the
    // signature that does not match.
    const Auth wrong = Auth(good.consumerKey(), good.consumerSecret() + "x")
                           .withAccessToken(good.accessToken(), good.accessSecret());
    auto events = std::make_shared<RecordingEvents>();
    StreamOptions o = h.options();
    o.events = events;
    Stream& stream = h.start(std::move(o), wrong);
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    const std::vector<std::string> gaveUp = events->gaveUp();
    // One failure and no waits mean that the stream did not try again with the same credentials.
    EXPECT_EQ(h.fake.authFailures(), 1u);
    EXPECT_TRUE(h.listener->messages().empty());
    EXPECT_TRUE(h.sleeper.waits().empty());
    ASSERT_EQ(gaveUp.size(), 1u);
    // The reason handed to the owner has to carry both the status and the service's own message,
    // while none of the four credentials may appear in it.
    EXPECT_NE(gaveUp[0].find("HTTP 401"), std::string::npos) << gaveUp[0];
    EXPECT_NE(gaveUp[0].find("Could not authenticate you."), std::string::npos) << gaveUp[0];
    for (const std::string& secret :
         {wrong.consumerKey(), wrong.consumerSecret(), wrong.accessToken(), wrong.accessSecret()})
        EXPECT_EQ(gaveUp[0].find(secret), std::string::npos);
}

TEST(StreamRequest, NetworkErrorsBackOffLinearly) {
    Harness h;
    // Nothing listens on this port, so each attempt fails at connecting and no HTTP status is
    // involved.
    const SilentPort refusing(false);
    StreamOptions o = h.options();
    o.baseUrl = refusing.url("http");
    Stream& stream = h.start(std::move(o));
    ASSERT_TRUE(h.sleeper.waitForCount(4));
    stream.disconnect();
    const std::vector<long long> waits = h.sleeper.waits();
    // Each wait is 250 ms longer than the last, so the fourth is 1000 ms. Only the first four are
    // compared, since the stream may record another before disconnect takes effect.
    EXPECT_EQ(std::vector<long long>(waits.begin(), waits.begin() + 4),
              (std::vector<long long>{250, 500, 750, 1000}));
}

// --- TLS -----------------------------------------------------------------------------------------

TEST(StreamTls, TrustedCertificateCarriesTheStream) {
    Harness h({.https = true});
    h.fake.setStreamPlans({}, messagesPlan({tweet(1)}));
    StreamOptions o = h.options();
    // The fake's own certificate file, without which the handshake fails as in the next test.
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
    // A failed handshake is treated like other network errors, whose back-off starts at 250 ms.
    EXPECT_EQ(h.sleeper.waits().front(), 250);
}

// --- What standard error says --------------------------------------------------------------------

TEST(StreamReport, OneLinePerFailureReconnectAndGiveUpWithoutCredentials) {
    Harness h;
    h.fake.setStreamPlans({StreamPlan::refuse(420), StreamPlan::refuse(503)},
                          StreamPlan::refuse(401));
    // Capturing starts before the stream does, so its first line cannot be missed.
    testing::internal::CaptureStderr();
    Stream& stream = h.start();
    const bool ended = eventually([&] { return !stream.running(); });
    // Fetched before the ASSERT below, which leaves the test on failure and would otherwise leave
    // standard error captured.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    std::vector<std::string> lines;
    // Each round takes the text up to the next line feed and goes on behind it, so "a\nb\n" gives
    // "a" and "b". Text without a closing line feed is not counted as a line.
    for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(err.substr(at, end - at));
    // Two lines for each of the three refusals: what the service answered, then what the stream
    // does about it. 420 and 503 are followed by the wait, 401 by giving up.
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
    // OAuth parameter names start this way, so a logged Authorization header would show here even
    // if no credential matched.
    EXPECT_EQ(err.find("oauth_"), std::string::npos);
}

// --- disconnect ----------------------------------------------------------------------------------

// Far above what disconnect takes; only there so that a hang fails instead of blocking.
constexpr milliseconds promptly = 2s;

milliseconds timed(const std::function<void()>& f) {
    // The steady clock is not moved by changes to the system time, which could otherwise distort
    // the measured time.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

struct DisconnectCase {
    // The name ends up in the test's name, so it has to be unique and made of letters and digits.
    std::string name;
    // Starts the stream and returns once it is in the state; false if it never got there.
    std::function<bool(Harness&, std::unique_ptr<SilentPort>&)> reach;
    // Makes the harness's sleeper hold the stream in its wait, so that disconnect has to break it
    // off.
    bool blockingSleep = false;
};

void PrintTo(const DisconnectCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<DisconnectCase> disconnectCases() {
    // Makes a reach function for a scheme. The peer accepts the TCP connection and stays silent,
    // so over http the stream hangs waiting for the answer and over https in the handshake. The
    // port is handed to the caller because it must stay open after reach has returned.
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
             // Without an injected sleep the sleeper records nothing, so this row watches the
             // fake's connection count instead.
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
    // Declared after the harness, so its sockets are closed before the harness's destructor waits
    // for the stream to end.
    std::unique_ptr<SilentPort> port;
    ASSERT_TRUE(c.reach(h, port));
    EXPECT_TRUE(h.stream->running());
    // disconnect returns within a second and the thread ends by itself soon after, whatever it
    // was doing (under a sanitizer a TLS teardown can outlast disconnect's own short wait).
    EXPECT_LT(timed([&] { h.stream->disconnect(); }), 1s);
    EXPECT_TRUE(eventually([&] { return !h.stream->running(); }, promptly));
    EXPECT_LT(timed([&] { h.stream->disconnect(); }), 1s);  // again: nothing left to do
    // None for the rows that connect to the silent port, one for the others. A second would mean
    // that the stream reconnected after disconnect.
    EXPECT_LE(h.fake.streamConnections(), 1u);
}

INSTANTIATE_TEST_SUITE_P(States, StreamDisconnect, testing::ValuesIn(disconnectCases()),
                         [](const testing::TestParamInfo<DisconnectCase>& row) {
                             return row.param.name;
                         });

TEST(StreamDisconnectFrom, InsideTheListenerStopsAfterThatMessage) {
    Harness h;
    // More messages follow right behind the first, so a stream that kept delivering after
    // disconnect would be caught by the count of 1.
    h.fake.setStreamPlans({}, plan({StreamStep::flood(tweet(1), 100)}));
    Stream* self = nullptr;
    h.listener->hook = [&self](std::string_view) -> std::optional<bool> {
        self->disconnect();
        self->disconnect();
        // True asks for more, so it is disconnect that ends the stream and not the listener's
        // answer. Calling it twice shows that repeating it on the stream's own thread does no
        // harm.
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
        // The first two calls return an empty optional, which gives no answer of the hook's own;
        // the third returns false. The message that got this answer still counts, hence three in
        // all.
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
    // All four may be inside disconnect at the same time, and each has to return, or the joins
    // below would hang.
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] { stream.disconnect(); });
    for (std::thread& t : callers)
        t.join();
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
}

TEST(StreamDisconnectFrom, BeforeFilterLeavesNothingToRun) {
    Harness h;
    Stream stream(fake::fakeAuth(), h.listener, h.options());
    // A disconnect before filter is final: the filter call after it starts no thread, so running
    // can be checked directly, without waiting.
    stream.disconnect();
    stream.filter({"pelloran"});
    EXPECT_FALSE(stream.running());
    EXPECT_EQ(h.fake.streamConnections(), 0u);
}

// Tells when the stream's thread has let go of it, the very last thing the thread does.
struct WatchedListener : RecordingListener {
    // Runs when the last shared pointer to the listener is released, which makes the future ready.
    ~WatchedListener() override { gone.set_value(); }
    std::promise<void> gone;
};

TEST(StreamDisconnectFrom, DestroyingTheStreamInsideTheListenerLetsTheThreadRunOut) {
    // No Harness here: it would keep its own share of the listener, and the promise would not be
    // fulfilled until the harness went away.
    fake::FakeService service;
    service.setStreamPlans({}, plan({StreamStep::flood(tweet(1), 100)}));
    StreamOptions options;
    options.baseUrl = service.baseUrl();
    auto listener = std::make_shared<WatchedListener>();
    // Taken while this function still holds the listener, since the pointer is given up before the
    // stream starts.
    std::future<void> gone = listener->gone.get_future();
    auto stream = std::make_unique<Stream>(fake::fakeAuth(), listener, options);
    listener->hook = [&stream](std::string_view) -> std::optional<bool> {
        // Runs on the stream's own thread, so the destructor cannot wait for that thread. The
        // thread must carry on without the Stream object and then release the listener.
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
        // Thrown out of the listener on the stream's thread, where an exception that nobody
        // catches would end the whole process.
        if (++calls == 1)
            throw std::runtime_error("disk full");
        return true;
    };
    testing::internal::CaptureStderr();
    Stream& stream = h.start();
    // Kept for later instead of asserted here, so the captured standard error is fetched whatever
    // the result.
    const bool both = h.listener->waitForCount(2);
    stream.disconnect();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(both);
    EXPECT_NE(err.find("disk full"), std::string::npos) << err;
    // Still the first connection: the second tweet came over the one on which the listener had
    // thrown, without a reconnect.
    EXPECT_EQ(h.fake.streamConnections(), 1u);
}

// --- The end of a stream -----------------------------------------------------------------------

TEST(StreamEnd, DisconnectReturnsPromptlyWhileTheNameLookupHangs) {
    Harness h;
    // Atomic, because the stream's thread sets it while the test's thread polls it.
    std::atomic<bool> lookingUp{false};
    StreamOptions o = h.options();
    // A resolver that never answers in time and cannot be interrupted, as getaddrinfo is.
    o.beforeConnect = [&lookingUp] {
        lookingUp = true;
        // Three seconds is well above the limit of one second below, so a disconnect or destructor
        // that waited for the thread would fail the test.
        std::this_thread::sleep_for(3s);
    };
    Stream& stream = h.start(std::move(o));
    ASSERT_TRUE(eventually([&] { return lookingUp.load(); }));
    EXPECT_LT(timed([&] { stream.disconnect(); }), 1s);
    EXPECT_LT(timed([&] { h.stream.reset(); }), 1s);  // nor does the destructor wait
    // The thread ends by itself once the lookup returns, and never connects.
    EXPECT_TRUE(eventually([&] { return h.listener.use_count() == 1; }, 10s));
    // Checked after the harness holds the only share of the listener. The stream's thread has let
    // go by then, so no late connection can follow.
    EXPECT_EQ(h.fake.streamConnections(), 0u);
}

}  // namespace
}  // namespace twitter
