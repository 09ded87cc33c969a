// SPDX-License-Identifier: Apache-2.0
// The faults of a stream's connection, over v1.1 and over the app's shared v2 connection, against
// the loopback fake: what reaches the listener, how long the stream waits, how often it connects,
// and that many runs and stops leave nothing behind. A fault that both APIs meet is one row for
// each API, written once.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_v2_json.h"
#include "tests/twitter/stream_posts.h"
#include "twitter/connection/message_framer.h"

namespace twitter {
namespace {

const char* apiName(StreamApi api) {
    return api == StreamApi::V11 ? "V11" : "V2";
}

// One message the service sends: over v1.1 the listener gets its bytes; over v2 the post in the
// v1.1 shape (sameFields).
struct Sent {
    std::string v11;
    fake::Tweet post;
    bool isPost = false;
};

Sent message(std::string text) {
    return Sent{std::move(text), {}, false};
}

// Message n in the shape of `api`: what the fake plays, and what the listener gets.
StreamStep play(StreamApi api, int n) {
    return api == StreamApi::V11 ? StreamStep::message(tweet(n)) : StreamStep::v2Post(post(n));
}

std::vector<Sent> sent(StreamApi api, const std::vector<int>& numbers) {
    std::vector<Sent> out;
    for (const int n : numbers)
        out.push_back(api == StreamApi::V11 ? message(tweet(n)) : Sent{{}, post(n), true});
    return out;
}

// The start of message n's text, cut off by the end of its connection.
StreamStep cutShort(StreamApi api, int n, std::size_t bytes) {
    return StreamStep::partial(
        api == StreamApi::V11 ? tweet(n) : fake::v2PostMessage(post(n), {}, fake::V2TextStyle{}),
        bytes);
}

// Streams of one API against one fake.
struct FaultHarness : StreamHarness {
    explicit FaultHarness(StreamApi streamApi, bool newClosesOld = false)
        : StreamHarness(fakeOptions(streamApi, newClosesOld)), api(streamApi) {}

    static FakeService::Options fakeOptions(StreamApi streamApi, bool newClosesOld) {
        // Over v2 the fake refuses v1.1 as today's service does, so the stream moves there.
        FakeService::Options o = streamApi == StreamApi::V2 ? refusing() : FakeService::Options{};
        o.v2NewConnectionClosesOld = newClosesOld;
        return o;
    }

    void setPlans(std::vector<StreamPlan> plans, StreamPlan after) {
        if (api == StreamApi::V11) {
            fake.setStreamPlans(std::move(plans), std::move(after));
        } else {
            fake.setV2StreamPlans(std::move(plans), std::move(after));
        }
    }

    // The stream connections the fake took for the API.
    std::size_t connections() const {
        return api == StreamApi::V11 ? fake.streamConnections() : fake.v2StreamConnections();
    }

    // No stream connection open, on our side or the fake's.
    bool idle() {
        return !context->sharedStream().connected() && fake.waitFor([&] {
            return (api == StreamApi::V11 ? fake.activeStreams() : fake.activeV2Streams()) == 0;
        });
    }

    StreamApi api;
};

// --- Faults: what each one delivers, how long the stream waits, and whether it ends ----------

struct FaultCase {
    std::string name;
    StreamApi api;
    std::vector<StreamPlan> plans;  // the first connections
    StreamPlan after;               // every later one
    std::vector<Sent> expected;
    std::vector<long long> waits;  // ms, as the injected sleep saw them
    std::size_t connections;
    bool ends = false;  // a final error: the stream stops by itself
    milliseconds stallTimeout = 90s;
    bool newClosesOld = false;  // the fake follows that reading of the v2 documentation
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name << apiName(c.api);
}

// The faults that both APIs meet, over `api`.
std::vector<FaultCase> sharedFaults(StreamApi api) {
    const auto m = [api](int n) { return play(api, n); };
    const auto e = [api](const std::vector<int>& numbers) { return sent(api, numbers); };
    return {
        {"CleanDropReconnectsAtOnce",
         api,
         {plan({m(1), m(2), m(3)}, StreamPlan::End::Close)},
         lively(plan({m(4), m(5)})),
         e({1, 2, 3, 4, 5}),
         {},
         2},
        {"DropMidMessageDeliversNoPart",
         api,
         {plan({m(1), m(2), cutShort(api, 3, 40)})},
         lively(plan({m(3), m(4)})),
         e({1, 2, 3, 4}),
         {},
         2},
        {"StallIsADrop",
         api,
         {plan({m(1)}, StreamPlan::End::Stall)},
         lively(plan({m(2)})),
         e({1, 2}),
         {},
         2,
         false,
         1s,
         // A stalled connection cannot tell that its client left: the next one takes its place.
         true},
        {"ServiceUnavailable503",
         api,
         {StreamPlan::refuse(503), StreamPlan::refuse(503), StreamPlan::refuse(503)},
         lively(plan({m(1)})),
         e({1}),
         {5'000, 10'000, 20'000},
         4},
    };
}

std::vector<FaultCase> faultCases() {
    constexpr StreamApi v11 = StreamApi::V11;
    constexpr StreamApi v2 = StreamApi::V2;
    std::vector<FaultCase> cases = sharedFaults(v11);
    for (FaultCase& c : sharedFaults(v2))
        cases.push_back(std::move(c));

    const std::string big = fake::tweetOfSize(2 * 1024 * 1024);
    std::vector<FaultCase> v11Only = {
        {"KeepAlivesAndNotices",
         v11,
         {},
         plan({StreamStep::keepAlive(), StreamStep::message(fake::limitNotice(7)),
               StreamStep::keepAlive(), StreamStep::keepAlive(),
               StreamStep::message(fake::deleteNotice("1234567890123456789", "2244994945")),
               StreamStep::message(tweet(1))}),
         {message(fake::limitNotice(7)),
          message(fake::deleteNotice("1234567890123456789", "2244994945")), message(tweet(1))},
         {},
         1},
        {"SlowDrip",
         v11,
         {},
         plan({StreamStep::drip(tweet(1), 3, 1ms), StreamStep::drip(tweet(2), 700, 5ms)}),
         sent(v11, {1, 2}),
         {},
         1},
        {"TwoMegabyteMessage",
         v11,
         {},
         messagesPlan({tweet(1), big, tweet(2)}),
         {message(tweet(1)), message(big), message(tweet(2))},
         {},
         1},
        {"MessagePastTheCapDropsTheConnectionAndBacksOff",
         v11,
         {plan(
             {StreamStep::message(tweet(1)),
              StreamStep::drip(std::string(MessageFramer::kMaxMessageBytes + 3 * 1024 * 1024, 'x'),
                               1024 * 1024, 0ms)})},
         messagesPlan({tweet(2)}),
         sent(v11, {1, 2}),
         {250},
         2},
        {"DropBetweenCrAndLf",
         v11,
         {plan({StreamStep::message(tweet(1)), StreamStep::partial(tweet(2) + "\r", 10'000)})},
         messagesPlan({tweet(2)}),
         sent(v11, {1, 2}),
         {},
         2},
        {"AcceptedAndDroppedBeforeAnyByteBacksOff",
         v11,
         {plan({}, StreamPlan::End::Close), plan({}, StreamPlan::End::Close),
          plan({}, StreamPlan::End::Close)},
         messagesPlan({tweet(1)}),
         sent(v11, {1}),
         {250, 500},
         4},
        {"EnhanceYourCalm420",
         v11,
         {StreamPlan::refuse(420), StreamPlan::refuse(420)},
         messagesPlan({tweet(1)}),
         sent(v11, {1}),
         {60'000, 120'000},
         3},
        {"TooManyRequests429",
         v11,
         {StreamPlan::refuse(429), StreamPlan::refuse(429), StreamPlan::refuse(429)},
         messagesPlan({tweet(1)}),
         sent(v11, {1}),
         {60'000, 120'000, 240'000},
         4},
    };
    for (int status : {401, 403, 404, 406, 413, 416}) {
        v11Only.push_back({"Final" + std::to_string(status),
                           v11,
                           {StreamPlan::refuse(status)},
                           messagesPlan({tweet(1)}),
                           {},
                           {},
                           1,
                           true});
    }
    std::vector<FaultCase> v2Only = {
        {"OperationalDisconnectReconnectsAtOnce",
         v2,
         {posts({StreamStep::v2Post(post(1)), StreamStep::message(fake::operationalDisconnect())},
                StreamPlan::End::Close)},
         posts({StreamStep::v2Post(post(9))}),
         sent(v2, {1, 9}),
         {},
         2},
        // Over v2 a 429 says that the app's one connection is taken.
        {"TooManyConnectionsWaitsAMinuteDoubling",
         v2,
         {StreamPlan::refuse(429), StreamPlan::refuse(429)},
         posts({StreamStep::v2Post(post(9))}),
         sent(v2, {9}),
         {60'000, 120'000},
         3},
        {"NoRules409IsAnHttpError",
         v2,
         {StreamPlan::refuse(409), StreamPlan::refuse(409)},
         posts({StreamStep::v2Post(post(9))}),
         sent(v2, {9}),
         {5'000, 10'000},
         3},
    };
    cases.insert(cases.end(), v11Only.begin(), v11Only.end());
    cases.insert(cases.end(), v2Only.begin(), v2Only.end());
    return cases;
}

class StreamFault : public testing::TestWithParam<FaultCase> {};

TEST_P(StreamFault, DeliversEveryCompleteMessageOnceAndWaitsAsDocumented) {
    const FaultCase& c = GetParam();
    FaultHarness h(c.api, c.newClosesOld);
    h.setPlans(c.plans, c.after);
    auto listener = std::make_shared<RecordingListener>();
    StreamOptions o = h.options();
    o.stallTimeout = c.stallTimeout;
    o.v2StallTimeout = c.stallTimeout;
    Stream& stream = h.start("pelloran", listener, std::move(o));
    if (c.ends) {
        EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    } else {
        EXPECT_TRUE(listener->waitForCount(c.expected.size()));
        EXPECT_TRUE(h.fake.waitFor([&] { return h.connections() >= c.connections; }));
        EXPECT_TRUE(stream.running());
    }
    stream.disconnect();
    // disconnect waits a moment for the thread and then leaves it to end by itself.
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    // Compared whole, so a duplicate, a joined pair or a fragment shows as a difference.
    const std::vector<std::string> got = listener->messages();
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Sent& s = c.expected[i];
        EXPECT_TRUE(s.isPost ? sameFields(got[i], s.post) : got[i] == s.v11) << i << ": " << got[i];
    }
    EXPECT_EQ(h.sleeper.waits(), c.waits);
    EXPECT_EQ(h.connections(), c.connections);
    EXPECT_EQ(h.fake.authFailures(), 0u);
    EXPECT_EQ(h.events->gaveUp().size(), c.ends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamFault, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& row) {
                             return row.param.name + apiName(row.param.api);
                         });

// --- Many runs and stops -------------------------------------------------------------------------

std::size_t entriesIn(const char* dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

struct CyclesCase {
    StreamApi api;
    int cycles;
};

void PrintTo(const CyclesCase& c, std::ostream* os) {
    *os << apiName(c.api);
}

class StreamCycles : public testing::TestWithParam<CyclesCase> {};

TEST_P(StreamCycles, ManyRunsAndStopsLeaveNoRuleThreadOrDescriptorBehind) {
    const CyclesCase& c = GetParam();
    FaultHarness h(c.api);
    if (c.api == StreamApi::V11) {
        h.setPlans({}, lively(messagesPlan({tweet(1)})));
    } else {
        // A post every few milliseconds: a Run that comes while the last connection is still
        // closing may find it open and add its rule to it, as a second Run does.
        std::vector<StreamStep> steps;
        for (int i = 0; i < 2000; ++i) {
            steps.push_back(StreamStep::v2Post(post(1)));
            steps.push_back(StreamStep::stall(5ms));
        }
        h.setPlans({}, posts(std::move(steps)));
    }
    const auto cycle = [&] {
        auto listener = std::make_shared<RecordingListener>();
        Stream stream(fake::fakeAuth(), listener, h.options());
        stream.filter({"#cycle"});
        ASSERT_TRUE(listener->waitForCount(1));
        stream.disconnect();
        ASSERT_TRUE(eventually([&] { return !stream.running(); }));
    };
    cycle();  // libcurl's and the fake's one-time set-up
    ASSERT_TRUE(eventually([&] { return h.idle(); }));
    const std::size_t fds = entriesIn("/proc/self/fd");
    const std::size_t tasks = entriesIn("/proc/self/task");
    for (int i = 0; i < c.cycles; ++i)
        cycle();
    EXPECT_TRUE(eventually([&] { return h.idle(); }));
    EXPECT_TRUE(eventually([&] {
        return entriesIn("/proc/self/fd") <= fds && entriesIn("/proc/self/task") <= tasks;
    })) << entriesIn("/proc/self/fd")
        << " descriptors (" << fds << " before), " << entriesIn("/proc/self/task") << " threads ("
        << tasks << " before)";
    const auto connections = static_cast<std::size_t>(c.cycles) + 1;
    if (c.api == StreamApi::V11) {
        EXPECT_EQ(h.connections(), connections);
    } else {
        EXPECT_TRUE(h.fake.rules().empty());
        EXPECT_LE(h.connections(), connections);
        EXPECT_EQ(h.fake.tokenRequests(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, StreamCycles,
                         testing::Values(CyclesCase{StreamApi::V11, 40},
                                         CyclesCase{StreamApi::V2, 20}),
                         [](const testing::TestParamInfo<CyclesCase>& row) {
                             return std::string(apiName(row.param.api));
                         });

}  // namespace
}  // namespace twitter
