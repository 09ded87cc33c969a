// SPDX-License-Identifier: Apache-2.0
// The stream over API v2 against the loopback fake: the switch from v1.1, the bearer token, the
// app's rules and its one shared connection, quiet connections, and what reaches the listener
// (the faults of a connection, over either API: stream_fault_test.cpp).

#include <gtest/gtest.h>

#include <memory>

#include "tests/twitter/stream_posts.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/http/bearer_token.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/rule_tags.h"
#include "twitter/v2_stream/shared_stream.h"
#include "twitter/v2_stream/stream_rules.h"

namespace twitter {
namespace {

// --- The switch ----------------------------------------------------------------------------------

struct SwitchCase {
    std::string name;
    FakeService::Options::V11 v11;
    std::vector<StreamPlan> v11Plans;  // when v1.1 serves
    bool switches;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(StreamSwitch, OnlyTheRefusalsMoveTheStreamToV2WithOneLine) {
    const SwitchCase& c = GetParam();
    StreamHarness h(refusing(c.v11));
    h.fake.setStreamPlans(c.v11Plans, posts({StreamStep::message(fake::tweetJson(post(1)))}));
    h.fake.setV2StreamPlans({}, posts({StreamStep::v2Post(post(2))}));
    auto listener = std::make_shared<RecordingListener>();
    testing::internal::CaptureStderr();
    Stream& stream = h.start("pelloran", listener);
    ASSERT_TRUE(listener->waitForCount(1));
    stream.disconnect();
    ASSERT_TRUE(eventually([&] { return !stream.running(); }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.context->apis().usesV2(ApiFamily::Stream), c.switches);
    EXPECT_EQ(h.context->apis().usesV2(ApiFamily::Rest), false);
    EXPECT_EQ(sameFields(listener->messages().front(), post(c.switches ? 2 : 1)), true)
        << listener->messages().front();
    const std::string line = "the service refused the v1.1 filtered stream";
    const std::size_t at = err.find(line);
    EXPECT_EQ(at != std::string::npos, c.switches) << err;
    if (at != std::string::npos) {
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
    }
    EXPECT_EQ(h.fake.v2StreamConnections(), c.switches ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StreamSwitch,
    testing::Values(SwitchCase{"Html403", FakeService::Options::V11::Refuse, {}, true},
                    SwitchCase{"Gone410", FakeService::Options::V11::Gone, {}, true},
                    SwitchCase{"Json453", FakeService::Options::V11::RefuseJson, {}, true},
                    SwitchCase{"ServiceUnavailableIsRetriedOnV11",
                               FakeService::Options::V11::Serve,
                               {StreamPlan::refuse(503)},
                               false}),
    [](const testing::TestParamInfo<SwitchCase>& row) { return row.param.name; });

TEST(StreamSwitch, Json403GivesUpOnV11WithoutTryingV2) {
    StreamHarness h(refusing(FakeService::Options::V11::Serve));
    h.fake.setStreamPlans({}, StreamPlan::refuse(403));
    Stream& stream = h.start("pelloran", std::make_shared<RecordingListener>());
    ASSERT_TRUE(eventually([&] { return !stream.running(); }));
    EXPECT_FALSE(h.context->apis().usesV2(ApiFamily::Stream));
    EXPECT_EQ(h.events->gaveUp().size(), 1u);
    EXPECT_EQ(h.fake.tokenRequests(), 0u);
}

// --- Token, rules, the shared connection ---------------------------------------------------------

TEST(StreamV2, TwoRunsShareOneConnectionEachGettingThePostsOfItsRule) {
    StreamHarness h;
    h.fake.addRule("someone's rule", "their-tag");
    // Left behind by an earlier process of this machine, and one of another machine's.
    h.fake.addRule("#old", h.context->ruleTags().machineTag() + ":0000deadbeef:1");
    h.fake.addRule("#far", "pelloran:0badf00d:0000deadbeef:1");
    h.fake.setV2StreamPlans(
        {}, posts({StreamStep::v2Post(post(1), {"#cats"}), StreamStep::awaitRules(4),
                   StreamStep::v2Post(post(2), {"#cats", "@dogs OR (fur ball)"}),
                   StreamStep::v2Post(post(3), {"@dogs OR (fur ball)"})}));
    auto cats = std::make_shared<RecordingListener>();
    auto dogs = std::make_shared<RecordingListener>();
    h.start("#cats", cats);
    ASSERT_TRUE(h.fake.waitFor([&] { return h.fake.activeV2Streams() == 1; }));
    h.start("@dogs, fur ball", dogs);
    ASSERT_TRUE(cats->waitForCount(2));
    ASSERT_TRUE(dogs->waitForCount(2));

    EXPECT_EQ(h.fake.v2StreamConnections(), 1u);  // the second Run added its rule only
    EXPECT_EQ(h.fake.tokenRequests(), 1u);
    EXPECT_EQ(h.ruleValues(),
              (std::vector<std::string>{"someone's rule", "#far", "#cats", "@dogs OR (fur ball)"}));
    for (const fake::FakeRule& r : h.fake.rules()) {
        if (r.value != "someone's rule" && r.value != "#far") {
            EXPECT_TRUE(r.tag.starts_with(h.context->ruleTags().ruleTag() + ":")) << r.tag;
        }
    }
    ASSERT_EQ(cats->messages().size(), 2u);
    EXPECT_TRUE(sameFields(cats->messages()[0], post(1)));
    EXPECT_TRUE(sameFields(cats->messages()[1], post(2)));
    ASSERT_EQ(dogs->messages().size(), 2u);
    EXPECT_TRUE(sameFields(dogs->messages()[0], post(2)));
    EXPECT_TRUE(sameFields(dogs->messages()[1], post(3)));

    // Stop: every stream opened so far is disconnected.
    for (auto& s : h.streams)
        s->disconnect();
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.rules().size() == 2; }));
    EXPECT_EQ(h.ruleValues(), (std::vector<std::string>{"someone's rule", "#far"}));
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.activeV2Streams() == 0; }));
    EXPECT_TRUE(eventually([&] { return !h.context->sharedStream().connected(); }));
    EXPECT_EQ(h.fake.deletedRules().size(), 3u);  // the stale one, then our two
    EXPECT_EQ(h.fake.authFailures(), 0u);
}

// A second Pelloran of this machine with the same keys (a context under the first one's lock
// seed) is told at once and touches no rule; once the first one's streams end it may stream.
TEST(StreamV2, ASecondInstanceWithTheSameKeysIsToldAndLeavesTheFirstOnesRuleAlone) {
    StreamHarness h;
    h.fake.setV2StreamPlans({}, posts({StreamStep::v2Post(post(1))}));
    auto first = std::make_shared<RecordingListener>();
    Stream& one = h.start("#cats", first);
    ASSERT_TRUE(first->waitForCount(1));
    // Left by the first instance's earlier process: only the lock's holder may delete it.
    h.fake.addRule("#old", h.context->ruleTags().machineTag() + ":0000deadbeef:1");

    const auto second = std::make_shared<ServiceContext>(h.context->lockSeed());
    const auto told = std::make_shared<RecordingEvents>();
    StreamOptions o = h.options();
    o.context = second;
    o.events = told;
    const auto run = [&](const std::string& track) {
        h.streams.push_back(
            std::make_unique<Stream>(fake::fakeAuth(), std::make_shared<RecordingListener>(), o));
        h.streams.back()->filter({track});
        return h.streams.back().get();
    };
    Stream* refused = run("#dogs");
    ASSERT_TRUE(eventually([&] { return !refused->running(); }));
    EXPECT_EQ(told->gaveUp(), std::vector<std::string>{std::string(kAnotherPelloran)});
    EXPECT_EQ(h.ruleValues(), (std::vector<std::string>{"#cats", "#old"}));
    EXPECT_TRUE(h.fake.deletedRules().empty());
    EXPECT_TRUE(one.running());

    one.disconnect();
    ASSERT_TRUE(h.fake.waitFor([&] { return h.ruleValues() == std::vector<std::string>{"#old"}; }));
    ASSERT_TRUE(eventually([&] { return !h.context->sharedStream().connected(); }));
    Stream* later = run("#dogs");
    EXPECT_TRUE(
        h.fake.waitFor([&] { return h.ruleValues() == std::vector<std::string>{"#dogs"}; }));
    EXPECT_TRUE(later->running());
    EXPECT_EQ(told->gaveUp().size(), 1u);
    later->disconnect();
    EXPECT_TRUE(eventually([&] { return !second->sharedStream().connected(); }));
}

TEST(StreamV2, ADuplicateRuleIsReusedAndDeletedOnlyByItsLastUser) {
    StreamHarness h;
    h.fake.addRule("#shared", "their-tag");  // someone else's, with our query
    // The post comes once the second rule is there; by then the first stream, connected, has its
    // rule's id, and the others find theirs by the tag.
    h.fake.setV2StreamPlans({}, posts({StreamStep::awaitRules(2), StreamStep::v2Post(post(1))}));
    auto first = std::make_shared<RecordingListener>();
    auto second = std::make_shared<RecordingListener>();
    Stream& a = h.start("#shared", first);
    ASSERT_TRUE(h.fake.waitFor([&] { return h.fake.activeV2Streams() == 1; }));
    Stream& b = h.start("#mine", second);
    // c asks for the same rule once b's is there, so the service answers c's with b's id.
    ASSERT_TRUE(h.fake.waitFor([&] { return h.fake.rules().size() == 2; }));
    Stream& c = h.start("#mine", std::make_shared<RecordingListener>());
    ASSERT_TRUE(first->waitForCount(1));
    ASSERT_TRUE(second->waitForCount(1));
    // All three rules asked for: c's answer comes before any deletion, which waits its turn.
    ASSERT_TRUE(h.fake.waitFor([&] {
        std::size_t adds = 0;
        for (const fake::RequestRecord& r : h.fake.requests())
            adds += r.method == "POST" && r.path == "/2/tweets/search/stream/rules" ? 1u : 0u;
        return adds == 3;
    }));
    EXPECT_EQ(h.ruleValues(), (std::vector<std::string>{"#shared", "#mine"}));
    b.disconnect();
    ASSERT_TRUE(eventually([&] { return !b.running(); }));
    EXPECT_EQ(h.ruleValues(), (std::vector<std::string>{"#shared", "#mine"}));  // c still uses it
    c.disconnect();
    a.disconnect();
    ASSERT_TRUE(eventually([&] { return !a.running() && !c.running(); }));
    EXPECT_EQ(h.ruleValues(), std::vector<std::string>{"#shared"});  // not ours to delete
    EXPECT_TRUE(h.events->gaveUp().empty());
}

TEST(StreamV2, TheTokenIsFetchedOnceAndOnceMoreAfterA401) {
    StreamHarness h;
    // The first connection closes only once the test has revoked the token (and, to say so,
    // added a rule), so the reconnect is refused with the old token.
    h.fake.setV2StreamPlans(
        {posts({StreamStep::v2Post(post(1)), StreamStep::awaitRules(2)}, StreamPlan::End::Close)},
        posts({StreamStep::v2Post(post(2))}));
    auto listener = std::make_shared<RecordingListener>();
    h.start("one", listener);
    ASSERT_TRUE(listener->waitForCount(1));
    h.fake.revokeBearerToken();
    h.fake.addRule("someone's", "their-tag");
    ASSERT_TRUE(listener->waitForCount(2));
    EXPECT_EQ(h.fake.tokenRequests(), 2u);
    EXPECT_EQ(h.context->bearerToken().fetches(), 2);
    h.start("two", std::make_shared<RecordingListener>());
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.rules().size() == 3; }));
    EXPECT_EQ(h.fake.tokenRequests(), 2u);
    EXPECT_TRUE(h.events->gaveUp().empty());
}

TEST(StreamV2, TheTokenNeverReachesStandardError) {
    StreamHarness h;
    h.fake.setV2StreamPlans({StreamPlan::refuse(503)}, posts({StreamStep::v2Post(post(1))}));
    auto listener = std::make_shared<RecordingListener>();
    testing::internal::CaptureStderr();
    h.start("pelloran", listener);
    const bool got = listener->waitForCount(1);
    h.fake.revokeBearerToken();
    h.streams.front()->disconnect();
    eventually([&] { return !h.streams.front()->running(); });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(got);
    EXPECT_EQ(err.find("AAAAAAAA"), std::string::npos) << err;
    EXPECT_EQ(err.find("pelloran%3D"), std::string::npos) << err;
    EXPECT_EQ(err.find(fake::fakeAuth().consumerSecret()), std::string::npos) << err;
}

struct RefusalCase {
    std::string name;
    FakeService::RuleRefusal why;
    std::string said;  // what the give-up report quotes of the service
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RuleRefusal, GivesUpOnceWithTheServicesWordsAndOpensNoConnection) {
    const RefusalCase& c = GetParam();
    StreamHarness h;
    h.fake.refuseRules(c.why);
    h.fake.setV2StreamPlans({}, posts({StreamStep::v2Post(post(1))}));
    Stream& stream = h.start("#cats", std::make_shared<RecordingListener>());
    ASSERT_TRUE(eventually([&] { return !stream.running(); }));
    const std::vector<std::string> reasons = h.events->gaveUp();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(c.said), std::string::npos) << reasons[0];
    EXPECT_EQ(h.fake.v2StreamConnections(), 0u);
    EXPECT_TRUE(h.fake.rules().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Why, RuleRefusal,
    testing::Values(RefusalCase{"Invalid", FakeService::RuleRefusal::Invalid,
                                "Invalid Rule: Reference to invalid operator 'pelloran'."},
                    RefusalCase{"Cap", FakeService::RuleRefusal::Cap,
                                "RuleCapExceeded: Rule cap exceeded."},
                    RefusalCase{"CapProblem", FakeService::RuleRefusal::CapProblem,
                                "RulesCapExceeded: Rule cap exceeded. You cannot add more than "
                                "1000 rules."},
                    RefusalCase{"AccessLevel", FakeService::RuleRefusal::ClientForbidden,
                                "Client Forbidden: This request must be made using an approved "
                                "developer account that is enrolled in the requested endpoint. "
                                "(reason: client-not-enrolled; required enrollment: Appropriate "
                                "Level of API Access; register at "
                                "https://developer.twitter.com/en/docs/projects/overview)"}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

// --- Spent usage ---------------------------------------------------------------------------------

struct SpentCase {
    std::string name;
    fake::SpentUsage how;
    std::string said;  // what the report quotes of the service
};

void PrintTo(const SpentCase& c, std::ostream* os) {
    *os << c.name;
}

class SpentUsageOnTheStream : public testing::TestWithParam<SpentCase> {};

TEST_P(SpentUsageOnTheStream, EveryStreamOnTheConnectionGivesUpAtOnceWithTheServicesWords) {
    const SpentCase& c = GetParam();
    StreamHarness h;
    h.fake.setV2StreamPlans({}, StreamPlan::spentUsage(c.how));
    // Two streams on the one connection (the second most likely joins before the answer comes;
    // if not, it opens one of its own, which answers the same).
    h.fake.addRule("#dogs", "someone else's");
    auto first = std::make_shared<RecordingListener>();
    auto second = std::make_shared<RecordingListener>();
    auto events2 = std::make_shared<RecordingEvents>();
    Stream& one = h.start("#cats", first);
    StreamOptions o = h.options();
    o.events = events2;
    Stream& two = h.start("#birds", second, o);
    ASSERT_TRUE(eventually([&] { return !one.running() && !two.running(); }));
    for (const auto& events : {h.events, events2}) {
        const std::vector<std::string> reasons = events->gaveUp();
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons[0].find(c.said), std::string::npos) << reasons[0];
        EXPECT_NE(reasons[0].find(kSpentUsageAdvice), std::string::npos) << reasons[0];
    }
    EXPECT_GE(h.fake.v2StreamConnections(), 1u);
    EXPECT_LE(h.fake.v2StreamConnections(), 2u);
    EXPECT_TRUE(h.sleeper.waits().empty());
    // Both rules are gone again; the other client's stays.
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.rules().size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(
    How, SpentUsageOnTheStream,
    testing::Values(SpentCase{"MonthlyCap", fake::SpentUsage::MonthlyCap,
                              "HTTP 429 from tweets/search/stream: UsageCapExceeded: Usage cap "
                              "exceeded: Monthly product cap"},
                    SpentCase{"Credits", fake::SpentUsage::Credits,
                              "HTTP 402 from tweets/search/stream: CreditsDepleted: Your enrolled "
                              "account [1122334455] does not have any credits"},
                    SpentCase{"Credits402Bare", fake::SpentUsage::Credits402Bare,
                              "HTTP 402 from tweets/search/stream: Payment Required"}),
    [](const testing::TestParamInfo<SpentCase>& row) { return row.param.name; });

// Spent usage learnt from a rule request is the app's: the streams on the open connection give
// up with it too.
TEST(SpentUsageOnTheRules, EndsEveryStreamOnTheConnection) {
    StreamHarness h;
    h.fake.setV2StreamPlans({}, posts({StreamStep::v2Post(post(1))}));
    auto first = std::make_shared<RecordingListener>();
    Stream& one = h.start("#cats", first);
    ASSERT_TRUE(first->waitForCount(1));
    h.fake.spendUsage(fake::SpentUsage::MonthlyCap);
    Stream& two = h.start("#dogs", std::make_shared<RecordingListener>());
    ASSERT_TRUE(eventually([&] { return !one.running() && !two.running(); }));
    const std::vector<std::string> reasons = h.events->gaveUp();
    ASSERT_EQ(reasons.size(), 2u);
    for (const std::string& why : reasons) {
        EXPECT_NE(why.find("HTTP 429 from tweets/search/stream/rules: UsageCapExceeded: Usage cap "
                           "exceeded: Monthly product cap"),
                  std::string::npos)
            << why;
        EXPECT_NE(why.find(kSpentUsageAdvice), std::string::npos) << why;
    }
    EXPECT_TRUE(h.sleeper.waits().empty());
    EXPECT_EQ(h.fake.v2StreamConnections(), 1u);
    EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.rules().empty(); }));
}

// --- A rule deleted behind our back
// ---------------------------------------------------------------

struct DeletedCase {
    std::string name;
    bool othersRemain;   // another client's rule stays: the service does not answer 409
    bool refusedAgain;   // the service refuses the rule when it is added again
    std::string gaveUp;  // the report, when the stream gives up
};

void PrintTo(const DeletedCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleDeletedBehindOurBack : public testing::TestWithParam<DeletedCase> {};

TEST_P(RuleDeletedBehindOurBack, IsAddedAgainOnce) {
    const DeletedCase& c = GetParam();
    StreamHarness h;
    if (c.othersRemain)
        h.fake.addRule("#theirs", "their-tag");
    const std::size_t others = c.othersRemain ? 1 : 0;
    // The connection ends once our rule is gone; the next one finds no rule at all (409), or
    // lists only the others'.
    h.fake.setV2StreamPlans(
        {posts({StreamStep::v2Post(post(1)), StreamStep::awaitRulesAtMost(others)},
               StreamPlan::End::Close)},
        posts({StreamStep::v2Post(post(2))}));
    auto listener = std::make_shared<RecordingListener>();
    Stream& stream = h.start("#cats", listener);
    ASSERT_TRUE(listener->waitForCount(1));
    if (c.refusedAgain)
        h.fake.refuseRules(FakeService::RuleRefusal::Invalid);
    h.fake.deleteRulesAsAnotherClient("#cats");
    if (c.gaveUp.empty()) {
        ASSERT_TRUE(listener->waitForCount(2));
        EXPECT_TRUE(sameFields(listener->messages()[1], post(2)));
        EXPECT_EQ(h.ruleValues().back(), "#cats");
        EXPECT_EQ(h.ruleValues().size(), others + 1);
        EXPECT_TRUE(h.events->gaveUp().empty());
        EXPECT_TRUE(h.sleeper.waits().empty());  // at once
        stream.disconnect();
        // The rule added again is the one deleted when the stream ends.
        EXPECT_TRUE(h.fake.waitFor([&] { return h.fake.rules().size() == others; }));
    } else {
        ASSERT_TRUE(eventually([&] { return !stream.running(); }));
        const std::vector<std::string> reasons = h.events->gaveUp();
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons[0].find(c.gaveUp), std::string::npos) << reasons[0];
        EXPECT_EQ(listener->messages().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RuleDeletedBehindOurBack,
    testing::Values(DeletedCase{"AddedAgainAfterA409", false, false, {}},
                    DeletedCase{"AddedAgainWhenMissingFromTheList", true, false, {}},
                    DeletedCase{"RefusedWhenAddedAgain", false, true,
                                "our rule was deleted by another client of the app, and adding it "
                                "again failed: the service refused the rule #cats: Invalid Rule: "
                                "Reference to invalid operator 'pelloran'."}),
    [](const testing::TestParamInfo<DeletedCase>& row) { return row.param.name; });

// --- Quiet and silent connections ---------------------------------------------------------------

// The service's time scaled down a hundredfold: 20 s of it are 200 ms here.
constexpr double kScale = 0.01;

milliseconds scaled(milliseconds serviceTime) {
    return milliseconds(static_cast<long long>(static_cast<double>(serviceTime.count()) * kScale));
}

// Keep-alives paced as public clients see them on a quiet stream, one round after another, for
// over four minutes of the service's time; then post 9.
StreamPlan quietForMinutes() {
    std::vector<StreamStep> steps;
    for (int round = 0; round < 2; ++round) {
        for (const milliseconds pace : fake::lateKeepAlives(kScale)) {
            steps.push_back(StreamStep::stall(pace));
            steps.push_back(StreamStep::keepAlive());
        }
    }
    steps.push_back(StreamStep::v2Post(post(9)));
    return posts(std::move(steps));
}

struct QuietCase {
    std::string name;
    StreamPlan first;  // the first connection's; later ones get post 9
    std::size_t connections;
    std::size_t stalls;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class QuietStream : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietStream, HoldsWhileKeepAlivesComeAndReconnectsAfterThreeIntervalsOfSilence) {
    const QuietCase& c = GetParam();
    // A connection that sends nothing cannot tell that its client left: let the next one take
    // its place.
    FakeService::Options fakeOptions = refusing();
    fakeOptions.v2NewConnectionClosesOld = true;
    StreamHarness h(fakeOptions);
    h.fake.setV2StreamPlans({c.first}, posts({StreamStep::v2Post(post(9))}));
    auto listener = std::make_shared<RecordingListener>();
    StreamOptions o = h.options();
    o.v2StallTimeout = scaled(StreamOptions{}.v2StallTimeout);
    h.start("pelloran", listener, o);
    ASSERT_TRUE(eventually([&] {
        const auto got = listener->messages();
        return !got.empty() && sameFields(got.back(), post(9));
    }));
    EXPECT_EQ(h.fake.v2StreamConnections(), c.connections);
    std::size_t stalls = 0;
    for (const StreamEvent& e : h.events->events()) {
        if (const auto* w = std::get_if<StreamWaiting>(&e);
            w != nullptr && w->why == StreamWaiting::Why::Stalled) {
            ++stalls;
            EXPECT_EQ(w->stallTimeout, scaled(std::chrono::seconds(60)));
        }
    }
    EXPECT_EQ(stalls, c.stalls);
}

INSTANTIATE_TEST_SUITE_P(
    Pace, QuietStream,
    testing::Values(QuietCase{"LateKeepAlivesKeepOneConnection", quietForMinutes(), 1, 0},
                    QuietCase{"SilenceReconnects",
                              posts({StreamStep::v2Post(post(1))}, StreamPlan::End::Stall), 2, 1}),
    [](const testing::TestParamInfo<QuietCase>& row) { return row.param.name; });

TEST(StreamV2, NoticesAndErrorsAreNotHandedOnAsPosts) {
    StreamHarness h;
    h.fake.setV2StreamPlans(
        {},
        posts({StreamStep::keepAlive(),
               StreamStep::message("{\"errors\":[{\"title\":\"Something\",\"detail\":\"happened\","
                                   "\"type\":\"https://api.x.com/2/problems/x\"}]}"),
               StreamStep::message("{\"meta\":{\"sent\":\"now\"}}"), StreamStep::v2Post(post(1))}));
    auto listener = std::make_shared<RecordingListener>();
    h.start("pelloran", listener);
    ASSERT_TRUE(listener->waitForCount(1));
    EXPECT_EQ(listener->messages().size(), 1u);
    EXPECT_TRUE(sameFields(listener->messages()[0], post(1)));
}

// --- What the listener gets ----------------------------------------------------------------------

struct ShapeCase {
    std::string name;
    fake::V2TextStyle style;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class V11Shape : public testing::TestWithParam<ShapeCase> {};

TEST_P(V11Shape, EveryPostReadsTheBytesTheV11StreamGave) {
    FakeService::Options o = refusing();
    o.v2Text = GetParam().style;
    StreamHarness h(o);
    const std::vector<fake::Tweet> tweets = {
        post(1, "plain ascii"),
        post(2,
             "caf\xc3\xa9 \xe2\x80\x94 na\xc3\xafve "
             "\xf0\x9f\x98\x80\xf0\x9f\x87\xb5\xf0\x9f\x87\xb9"),
        post(3, "a/b \\ \"quoted\" line\nbreak\ttab \x01"),
        post(4, "fish &amp; chips &lt;3 &gt;:("),
        post(5, "https:\\/\\/t.co\\/abc"),
        post(6, ""),
    };
    std::vector<StreamStep> steps;
    for (const fake::Tweet& t : tweets)
        steps.push_back(StreamStep::v2Post(t));
    h.fake.setV2StreamPlans({}, posts(std::move(steps)));
    auto listener = std::make_shared<RecordingListener>();
    h.start("pelloran", listener);
    ASSERT_TRUE(listener->waitForCount(tweets.size()));
    const std::vector<std::string> got = listener->messages();
    for (std::size_t i = 0; i < tweets.size(); ++i)
        EXPECT_TRUE(sameFields(got[i], tweets[i]))
            << got[i] << "\nwanted text " << v11Text(tweets[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, V11Shape,
    testing::Values(ShapeCase{"EscapedAsV11", {true, true, false}},
                    ShapeCase{"RawUtf8", {true, false, false}},
                    ShapeCase{"HtmlUnescaped", {false, false, false}},
                    ShapeCase{"HtmlUnescapedAsciiEscaped", {false, true, false}},
                    // as recorded answers are written
                    ShapeCase{"RawBmpUpperCaseAstralPairs", {true, false, true}},
                    ShapeCase{"HtmlUnescapedAstralPairs", {false, false, true}}),
    [](const testing::TestParamInfo<ShapeCase>& row) { return row.param.name; });

}  // namespace
}  // namespace twitter
