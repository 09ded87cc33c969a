// SPDX-License-Identifier: Apache-2.0
// What a stream tells its observer, in order, for each fault of the loopback fake, over v1.1 and
// over the shared v2 connection: both go through the one reconnect loop.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/support/fake_v2_json.h"
#include "tests/twitter/stream_test_support.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/shared_stream.h"

namespace twitter {
namespace {

using fake::FakeService;
using fake::StreamPlan;
using fake::StreamStep;

std::string api(StreamApi a) {
    return a == StreamApi::V11 ? "v1.1" : "v2";
}

std::string why(StreamWaiting::Why w) {
    switch (w) {
        case StreamWaiting::Why::Dropped:
            return "dropped";
        case StreamWaiting::Why::Stalled:
            return "stalled";
        case StreamWaiting::Why::NoAnswer:
            return "no answer";
        case StreamWaiting::Why::Refused:
            return "refused";
        case StreamWaiting::Why::TooManyConnections:
            return "too many connections";
        case StreamWaiting::Why::TokenRefused:
            return "token refused";
    }
    return "?";
}

// One event as a row of the table reads it.
std::string described(const StreamEvent& event) {
    if (const auto* e = std::get_if<StreamConnected>(&event))
        return "connected over " + api(e->api);
    if (const auto* e = std::get_if<StreamReconnected>(&event))
        return "reconnected over " + api(e->api) + " after " + std::to_string(e->attempts);
    if (const auto* e = std::get_if<StreamWaiting>(&event)) {
        std::string text = why(e->why) + " on " + api(e->api);
        if (e->status != 200 && e->status != 0)
            text += ": HTTP " + std::to_string(e->status);
        if (e->why == StreamWaiting::Why::Stalled)
            text += " after " + std::to_string(e->stallTimeout.count()) + " ms";
        text += e->wait.count() == 0 ? ", at once" : ", in " + std::to_string(e->wait.count());
        return text + ", attempt " + std::to_string(e->attempt);
    }
    if (std::holds_alternative<StreamSwitchedToV2>(event))
        return "switched to v2";
    const auto& e = std::get<StreamGaveUp>(event);
    return e.status != 0 ? "gave up after HTTP " + std::to_string(e.status) : "gave up";
}

fake::Tweet post(int n) {
    fake::Tweet t;
    t.id = std::to_string(1234567890123456000 + n);
    t.text = "post " + std::to_string(n);
    t.user.screenName = "poster";
    return t;
}

StreamPlan lively(std::vector<StreamStep> steps, StreamPlan::End end = StreamPlan::End::Hold) {
    StreamPlan p;
    p.steps = std::move(steps);
    p.end = end;
    p.keepAliveEvery = std::chrono::milliseconds(20);
    return p;
}

struct EventCase {
    std::string name;
    bool v2 = false;                // the fake refuses v1.1, so the stream moves to v2
    std::vector<StreamPlan> plans;  // the first connections of the stream's API
    std::vector<std::string> expected;
    bool ends = false;  // the stream gives up by itself
    // The fake lets a new v2 connection close the one still open (a stalled one is, to it).
    bool newClosesOld = false;
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<EventCase> eventCases() {
    const StreamStep v11Post = StreamStep::message(fake::tweetJson(post(1)));
    const StreamStep v2Post = StreamStep::v2Post(post(1));
    return {
        {"V11Connects", false, {}, {"connected over v1.1"}},
        {"V11DropReconnectsAtOnce",
         false,
         {lively({v11Post}, StreamPlan::End::Close)},
         {"connected over v1.1", "dropped on v1.1, at once, attempt 1",
          "reconnected over v1.1 after 1"}},
        {"V11Stall",
         false,
         {lively({v11Post}, StreamPlan::End::Stall)},
         {"connected over v1.1", "stalled on v1.1 after 1000 ms, at once, attempt 1",
          "reconnected over v1.1 after 1"}},
        {"V11EnhanceYourCalm420",
         false,
         {StreamPlan::refuse(420), StreamPlan::refuse(420)},
         {"refused on v1.1: HTTP 420, in 60000, attempt 1",
          "refused on v1.1: HTTP 420, in 120000, attempt 2", "connected over v1.1"}},
        {"V11TooManyRequests429",
         false,
         {StreamPlan::refuse(429)},
         {"refused on v1.1: HTTP 429, in 60000, attempt 1", "connected over v1.1"}},
        {"V11ServiceUnavailable503",
         false,
         {StreamPlan::refuse(503), StreamPlan::refuse(503)},
         {"refused on v1.1: HTTP 503, in 5000, attempt 1",
          "refused on v1.1: HTTP 503, in 10000, attempt 2", "connected over v1.1"}},
        {"V11BadCredentials401",
         false,
         {StreamPlan::refuse(401)},
         {"gave up after HTTP 401"},
         true},
        {"SwitchToV2", true, {}, {"switched to v2", "connected over v2"}},
        {"V2OperationalDisconnect",
         true,
         {lively({v2Post, StreamStep::message(fake::operationalDisconnect())},
                 StreamPlan::End::Close)},
         {"switched to v2", "connected over v2", "dropped on v2, at once, attempt 1",
          "reconnected over v2 after 1"}},
        {"V2Stall",
         true,
         {lively({v2Post}, StreamPlan::End::Stall)},
         {"switched to v2", "connected over v2", "stalled on v2 after 1000 ms, at once, attempt 1",
          "reconnected over v2 after 1"},
         false,
         true},
        {"V2TooManyConnections",
         true,
         {StreamPlan::refuse(429), StreamPlan::refuse(429)},
         {"switched to v2", "too many connections on v2: HTTP 429, in 60000, attempt 1",
          "too many connections on v2: HTTP 429, in 120000, attempt 2", "connected over v2"}},
        {"V2ServiceUnavailable503",
         true,
         {StreamPlan::refuse(503)},
         {"switched to v2", "refused on v2: HTTP 503, in 5000, attempt 1", "connected over v2"}},
        {"V2TokenRefused401FetchesANewOne",
         true,
         {StreamPlan::refuse(401)},
         {"switched to v2", "token refused on v2: HTTP 401, at once, attempt 1",
          "connected over v2"}},
        {"V2Forbidden403",
         true,
         {StreamPlan::refuse(403)},
         {"switched to v2", "gave up after HTTP 403"},
         true},
    };
}

class StreamEventOrder : public testing::TestWithParam<EventCase> {};

TEST_P(StreamEventOrder, TellsEachStepOnceInOrder) {
    const EventCase& c = GetParam();
    FakeService::Options fakeOptions;
    if (c.v2)
        fakeOptions.v11 = FakeService::Options::V11::Refuse;
    fakeOptions.v2NewConnectionClosesOld = c.newClosesOld;
    FakeService fake(fakeOptions);
    const StreamPlan after = lively(
        {c.v2 ? StreamStep::v2Post(post(2)) : StreamStep::message(fake::tweetJson(post(2)))});
    if (c.v2)
        fake.setV2StreamPlans(c.plans, after);
    else
        fake.setStreamPlans(c.plans, after);
    const auto context = std::make_shared<ServiceContext>();
    RecordingSleep sleeper;
    auto events = std::make_shared<RecordingEvents>();
    StreamOptions o;
    o.baseUrl = fake.baseUrl();
    o.v2BaseUrl = fake.baseUrl();
    o.context = context;
    o.stallTimeout = std::chrono::seconds(1);
    o.v2StallTimeout = std::chrono::seconds(1);
    o.events = events;
    o.sleep = [&sleeper](milliseconds wait, const std::function<bool()>& cancelled) {
        return sleeper(wait, cancelled);
    };
    auto listener = std::make_shared<RecordingListener>();
    Stream stream(fake::fakeAuth(), listener, o);
    stream.filter({"pelloran"});
    if (c.ends) {
        EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    } else {
        // The post of the last connection: every event before it has been told.
        EXPECT_TRUE(eventually([&] {
            for (const std::string& m : listener->messages()) {
                if (m.find(post(2).id) != std::string::npos)
                    return true;
            }
            return false;
        }));
    }
    stream.disconnect();
    EXPECT_TRUE(eventually([&] { return !stream.running(); }));
    EXPECT_TRUE(eventually([&] { return !context->sharedStream().connected(); }));
    std::vector<std::string> got;
    for (const StreamEvent& e : events->events())
        got.push_back(described(e));
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamEventOrder, testing::ValuesIn(eventCases()),
                         [](const testing::TestParamInfo<EventCase>& row) {
                             return row.param.name;
                         });

// Over v2 the wait is the connection's: every stream on it hears it, and a stream that joins an
// open connection hears that it is connected.
TEST(StreamEventShared, EveryStreamOnTheConnectionHearsItsWaitsAndAJoinerThatItIsConnected) {
    FakeService::Options fakeOptions;
    fakeOptions.v11 = FakeService::Options::V11::Refuse;
    FakeService fake(fakeOptions);
    // The first connection closes once the test adds a third rule.
    fake.setV2StreamPlans(
        {lively({StreamStep::v2Post(post(1)), StreamStep::awaitRules(3)}, StreamPlan::End::Close)},
        lively({StreamStep::v2Post(post(2))}));
    const auto context = std::make_shared<ServiceContext>();
    context->apis().switchToV2(ApiFamily::Stream);
    StreamOptions o;
    o.v2BaseUrl = fake.baseUrl();
    o.context = context;
    o.sleep = [](milliseconds, const std::function<bool()>&) { return true; };
    auto first = std::make_shared<RecordingEvents>();
    auto second = std::make_shared<RecordingEvents>();
    auto firstPosts = std::make_shared<RecordingListener>();
    auto secondPosts = std::make_shared<RecordingListener>();
    o.events = first;
    Stream a(fake::fakeAuth(), firstPosts, o);
    a.filter({"#one"});
    ASSERT_TRUE(firstPosts->waitForCount(1));
    o.events = second;
    Stream b(fake::fakeAuth(), secondPosts, o);
    b.filter({"#two"});
    ASSERT_TRUE(second->waitFor([](const std::vector<StreamEvent>& e) { return !e.empty(); }));
    fake.addRule("someone else's", "their-tag");
    ASSERT_TRUE(firstPosts->waitForCount(2));
    ASSERT_TRUE(secondPosts->waitForCount(1));
    a.disconnect();
    b.disconnect();
    ASSERT_TRUE(eventually([&] { return !a.running() && !b.running(); }));
    const std::vector<std::string> expected = {
        "connected over v2", "dropped on v2, at once, attempt 1", "reconnected over v2 after 1"};
    for (const RecordingEvents* events : {first.get(), second.get()}) {
        std::vector<std::string> got;
        for (const StreamEvent& e : events->events())
            got.push_back(described(e));
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace twitter
