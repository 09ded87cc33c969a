// SPDX-License-Identifier: Apache-2.0
// The fake itself: other tests trust it to refuse what the service refuses and to send exactly
// what it was told to.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "twitter/answers/service_error.h"
#include "twitter/api_error.h"
#include "twitter/http/signer.h"

namespace {

using fake::FakeService;

httplib::Result signedRequest(const FakeService& svc, const twitter::Auth& auth,
                              const std::string& method, const std::string& target,
                              const std::string& form = {}) {
    httplib::Client client("127.0.0.1", svc.port());
    const auto formParams = twitter::parseQuery(form, true);
    const httplib::Headers headers = {
        {"Authorization",
         twitter::Signer(auth).header(method, svc.baseUrl() + target, formParams)}};
    if (method == "POST")
        return client.Post(target.c_str(), headers, form, "application/x-www-form-urlencoded");
    return client.Get(target.c_str(), headers);
}

struct WrongCredentials {
    const char* name;
    twitter::Auth auth;
};

void PrintTo(const WrongCredentials& row, std::ostream* os) {
    *os << row.name;
}

std::vector<WrongCredentials> wrongCredentials() {
    const twitter::Auth good = fake::fakeAuth();
    return {
        {"WrongConsumerSecret", twitter::Auth(good.consumerKey(), "wrong")
                                    .withAccessToken(good.accessToken(), good.accessSecret())},
        {"WrongTokenSecret", twitter::Auth(good.consumerKey(), good.consumerSecret())
                                 .withAccessToken(good.accessToken(), "wrong")},
        {"OtherConsumerKey", twitter::Auth("other", good.consumerSecret())
                                 .withAccessToken(good.accessToken(), good.accessSecret())},
    };
}

class FakeServiceSignature : public testing::TestWithParam<WrongCredentials> {};

TEST_P(FakeServiceSignature, RefusesRequestsNotSignedWithItsSecrets) {
    FakeService svc;
    svc.addUser({});
    const auto res =
        signedRequest(svc, GetParam().auth, "GET", "/1.1/users/show.json?screen_name=x");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(res->body, R"({"errors":[{"code":32,"message":"Could not authenticate you."}]})");
    // The same fake still serves a request signed with its own secrets afterwards.
    const auto ok =
        signedRequest(svc, fake::fakeAuth(), "GET", "/1.1/users/show.json?screen_name=pellorandev");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_NE(ok->body.find(R"(,"screen_name":"PelloranDev","location":)"), std::string::npos);
    EXPECT_EQ(svc.authFailures(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Credentials, FakeServiceSignature, testing::ValuesIn(wrongCredentials()),
                         [](const testing::TestParamInfo<WrongCredentials>& p) {
                             return std::string(p.param.name);
                         });

TEST(FakeService, RefusesAReplayedRequest) {
    FakeService svc;
    svc.addUser({});
    httplib::Client client("127.0.0.1", svc.port());
    const httplib::Headers headers = {
        {"Authorization",
         twitter::Signer(fake::fakeAuth())
             .header("GET", svc.baseUrl() + "/1.1/users/show.json?screen_name=a")}};
    EXPECT_EQ(client.Get("/1.1/users/show.json?screen_name=a", headers)->status, 404);
    EXPECT_EQ(client.Get("/1.1/users/show.json?screen_name=a", headers)->status, 401);
}

TEST(FakeService, StreamsItsPlanByteForByteAndRecordsTheTrack) {
    FakeService svc;
    fake::StreamPlan plan;
    plan.steps = {fake::StreamStep::message("{\"a\":1}"), fake::StreamStep::keepAlive(),
                  fake::StreamStep::drip("{\"b\":2}", 2, std::chrono::milliseconds(1)),
                  fake::StreamStep::message(fake::limitNotice(7))};
    plan.end = fake::StreamPlan::End::Close;
    svc.setStreamPlans({fake::StreamPlan::refuse(420), plan});

    const auto refused = signedRequest(svc, fake::fakeAuth(), "POST", "/1.1/statuses/filter.json",
                                       "track=%23caf%C3%A9");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 420);
    EXPECT_EQ(refused->body, "Exceeded connect limit");

    const auto res = signedRequest(svc, fake::fakeAuth(), "POST", "/1.1/statuses/filter.json",
                                   "track=%40someone");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "{\"a\":1}\r\n\r\n{\"b\":2}\r\n" + fake::limitNotice(7) + "\r\n");
    EXPECT_EQ(svc.streamConnections(), 2U);
    EXPECT_EQ(svc.trackPhrases(), (std::vector<std::string>{"#caf\xC3\xA9", "@someone"}));
}

TEST(FakeService, PagesTheTimelineByCountAndMaxIdUpToTheCap) {
    FakeService svc;
    const auto statuses = fake::makeTimeline(3300, fake::FakeUser{});
    svc.setTimeline("PelloranDev", {statuses});
    const auto page = [&](const std::string& query) {
        const auto res =
            signedRequest(svc, fake::fakeAuth(), "GET",
                          "/1.1/statuses/user_timeline.json?screen_name=pellorandev" + query);
        EXPECT_EQ(res->status, 200);
        return res->body;
    };
    const std::string first = page("&count=2");
    EXPECT_EQ(first, "[" + fake::tweetJson(statuses[0]) + "," + fake::tweetJson(statuses[1]) + "]");
    EXPECT_EQ(page("&count=1&max_id=" + statuses[1].id), "[" + fake::tweetJson(statuses[1]) + "]");
    // The last reachable status is the 3,200th; older ones are never served.
    EXPECT_EQ(page("&count=200&max_id=" + statuses[3199].id),
              "[" + fake::tweetJson(statuses[3199]) + "]");
    EXPECT_EQ(page("&count=200&max_id=" + statuses[3250].id), "[]");
}

// A fault plays on the n-th request of its own path alone, once or from then on; a dropped
// answer promises its whole length and sends half of it.
TEST(FakeService, PlaysARequestFaultOnTheNthRequestOfItsPath) {
    FakeService svc;
    fake::FakeUser user;
    svc.addUser(user);
    svc.setTimeline(user.screenName, {fake::makeTimeline(10, user)});
    svc.failRequests("/1.1/users/show.json", fake::RequestFault::answer(503, 2));
    svc.failRequests("/1.1/statuses/user_timeline.json", fake::RequestFault::drop(2, true));
    const auto status = [&](const std::string& target) {
        const auto res = signedRequest(svc, fake::fakeAuth(), "GET", target);
        return res ? res->status : -1;
    };
    const std::string show = "/1.1/users/show.json?screen_name=PelloranDev";
    const std::string page = "/1.1/statuses/user_timeline.json?screen_name=PelloranDev";
    EXPECT_EQ(status(page), 200);
    EXPECT_EQ(status(show), 200);
    EXPECT_EQ(status(show), 503);
    EXPECT_EQ(status(show), 200);
    EXPECT_EQ(status(page), -1);  // cut off: httplib's client gets no whole answer
    EXPECT_EQ(status(page), -1);
}

// --- API v2 as the service answers today -------------------------------------------------------

// The app's bearer token, fetched as the client does.
std::string bearerToken(const FakeService& svc) {
    const twitter::Auth auth = fake::fakeAuth();
    httplib::Client client("127.0.0.1", svc.port());
    const auto res = client.Post(
        "/oauth2/token",
        {{"Authorization",
          "Basic " + twitter::base64Encode(twitter::percentEncode(auth.consumerKey()) + ":" +
                                           twitter::percentEncode(auth.consumerSecret()))}},
        "grant_type=client_credentials", "application/x-www-form-urlencoded;charset=UTF-8");
    return res && res->status == 200
               ? nlohmann::json::parse(res->body)["access_token"].get<std::string>()
               : std::string();
}

httplib::Headers bearer(const FakeService& svc) {
    return {{"Authorization", "Bearer " + bearerToken(svc)}};
}

struct RuleAnswer {
    const char* name;
    FakeService::RuleRefusal refusal;
    std::string value;
    int status;
    std::string what;  // part of problemError's what()
};

void PrintTo(const RuleAnswer& row, std::ostream* os) {
    *os << row.name;
}

class FakeRuleRefusal : public testing::TestWithParam<RuleAnswer> {};

// Each refusal in the shape public clients record, read by the client's own problem reader.
TEST_P(FakeRuleRefusal, AnswersAsTheServiceDoes) {
    const RuleAnswer& row = GetParam();
    FakeService svc;
    svc.refuseRules(row.refusal);
    httplib::Client client("127.0.0.1", svc.port());
    const auto res =
        client.Post("/2/tweets/search/stream/rules", bearer(svc),
                    nlohmann::json{{"add", {{{"value", row.value}}}}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, row.status);
    const twitter::ApiError e = twitter::problemError("tweets/search/stream/rules", res->status,
                                                      twitter::readAnswer(res->body), "");
    EXPECT_NE(std::string(e.what()).find(row.what), std::string::npos) << e.what();
    EXPECT_TRUE(svc.rules().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FakeRuleRefusal,
    testing::Values(
        RuleAnswer{"CapAsATopLevelProblem", FakeService::RuleRefusal::CapProblem, "#a", 400,
                   "HTTP 400 from tweets/search/stream/rules: RulesCapExceeded: Rule cap "
                   "exceeded. You cannot add more than 1000 rules."},
        RuleAnswer{"ClientNotEnrolled", FakeService::RuleRefusal::ClientForbidden, "#a", 403,
                   "enrolled in the requested endpoint. (reason: client-not-enrolled; required "
                   "enrollment: Appropriate Level of API Access; register at "
                   "https://developer.twitter.com/en/docs/projects/overview)"},
        RuleAnswer{"InvalidWithSeveralDetails", FakeService::RuleRefusal::Invalid, "#a", 400,
                   "Invalid Rule: Reference to invalid operator 'pelloran'.; Rules must contain a "
                   "non-negation term. (rule: #a)"},
        RuleAnswer{"LongerThanTheAccessLevelTakes", FakeService::RuleRefusal::None,
                   "#" + std::string(1023, 'a') + "\xC3\xA9", 400,
                   "UnprocessableEntity: Rule length is 1025 characters.; Rules can be at most "
                   "1024 characters long."}),
    [](const testing::TestParamInfo<RuleAnswer>& p) { return std::string(p.param.name); });

TEST(FakeService, ARuleOfTheLongestLengthInCharactersIsTaken) {
    FakeService svc;
    httplib::Client client("127.0.0.1", svc.port());
    std::string value = "#";
    for (int i = 0; i < 1023; ++i)
        value += "\xE6\x97\xA5";  // 3 bytes, one character
    const auto res =
        client.Post("/2/tweets/search/stream/rules", bearer(svc),
                    nlohmann::json{{"add", {{{"value", value}}}}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(svc.rules().size(), 1u);
}

struct SpentAnswer {
    const char* name;
    fake::SpentUsage how;
    int status;
    std::string what;
};

void PrintTo(const SpentAnswer& row, std::ostream* os) {
    *os << row.name;
}

class FakeSpentUsage : public testing::TestWithParam<SpentAnswer> {};

// Spent usage refuses the stream and the REST reads alike, and the client reads it as final.
TEST_P(FakeSpentUsage, RefusesTheStreamTheLookupAndThePosts) {
    const SpentAnswer& row = GetParam();
    FakeService svc;
    svc.addUser({});
    svc.setTimeline("PelloranDev", {fake::makeTimeline(5, fake::FakeUser{})});
    svc.addRule("#a", "t");
    svc.spendUsage(row.how);
    httplib::Client client("127.0.0.1", svc.port());
    const auto stream = client.Get("/2/tweets/search/stream", bearer(svc));
    const auto lookup =
        signedRequest(svc, fake::fakeAuth(), "GET", "/2/users/by/username/PelloranDev");
    const auto posts = signedRequest(svc, fake::fakeAuth(), "GET", "/2/users/2244994945/tweets");
    for (const auto* res : {&stream, &lookup, &posts}) {
        ASSERT_TRUE(*res);
        EXPECT_EQ((*res)->status, row.status);
        const twitter::ApiError e =
            twitter::problemError("x", (*res)->status, twitter::readAnswer((*res)->body), "");
        EXPECT_TRUE(e.usageSpent());
        EXPECT_NE(std::string(e.what()).find(row.what), std::string::npos) << e.what();
    }
    svc.spendUsage(fake::SpentUsage::None);
    EXPECT_EQ(
        signedRequest(svc, fake::fakeAuth(), "GET", "/2/users/by/username/PelloranDev")->status,
        200);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FakeSpentUsage,
    testing::Values(SpentAnswer{"MonthlyCap", fake::SpentUsage::MonthlyCap, 429,
                                "UsageCapExceeded: Usage cap exceeded: Monthly product cap"},
                    SpentAnswer{"Credits", fake::SpentUsage::Credits, 402, "CreditsDepleted: "},
                    SpentAnswer{"Bare402", fake::SpentUsage::Credits402Bare, 402,
                                "HTTP 402 from x: Payment Required"}),
    [](const testing::TestParamInfo<SpentAnswer>& p) { return std::string(p.param.name); });

// As recorded answers are written: the BMP raw, astral characters as upper-case pairs, '/' as
// it is; and a post that matches several rules lists them all.
TEST(FakeService, WritesV2PostsAsRecordedAnswersAre) {
    FakeService::Options o;
    o.v2Text.astralEscaped = true;
    FakeService svc(o);
    svc.addRule("#a", "ta");
    svc.addRule("#b", "");
    fake::Tweet t;
    t.text = "caf\xC3\xA9 \xF0\x9F\x98\x80 a/b";
    fake::StreamPlan plan;
    plan.steps = {fake::StreamStep::v2Post(t, {"#a", "#b"})};
    plan.end = fake::StreamPlan::End::Close;
    svc.setV2StreamPlans({plan});
    httplib::Client client("127.0.0.1", svc.port());
    const auto res = client.Get("/2/tweets/search/stream", bearer(svc));
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("\"text\":\"caf\xC3\xA9 \\uD83D\\uDE00 a/b\""), std::string::npos)
        << res->body;
    EXPECT_EQ(res->body.find("\\/"), std::string::npos);
    const auto message = nlohmann::json::parse(res->body.substr(0, res->body.find("\r\n")));
    EXPECT_EQ(message["matching_rules"].size(), 2u);
    EXPECT_EQ(message["matching_rules"][1]["tag"], "");
}

// A quiet v2 connection's keep-alives come at 20 s and a little later, never sooner.
TEST(FakeService, LateKeepAlivesComeJustOverTwentySeconds) {
    for (const auto pace : fake::lateKeepAlives(1.0)) {
        EXPECT_GT(pace, std::chrono::seconds(20));
        EXPECT_LE(pace, std::chrono::seconds(25));
    }
}

TEST(FakeService, WritesNonAsciiAsEscapesLikeTheService) {
    fake::Tweet t;
    t.text = "caf\xC3\xA9 \xF0\x9F\x98\x80 a/b \"q\"";
    const std::string json = fake::tweetJson(t);
    EXPECT_NE(json.find(R"(,"text":"caf\u00e9 \ud83d\ude00 a\/b \"q\"","source":")"),
              std::string::npos);
    EXPECT_NE(json.find(R"(,"id":1234567890123456789,"id_str":"1234567890123456789",)"),
              std::string::npos);
}

}  // namespace

namespace {

TEST(FakeService, ServesHttpsWithACertificateTrustedOnlyThroughItsCaFile) {
    FakeService svc(FakeService::Options{.https = true});
    svc.addUser({});
    const std::string target = "/1.1/users/show.json?screen_name=PelloranDev";
    const httplib::Headers headers = {
        {"Authorization", twitter::Signer(fake::fakeAuth()).header("GET", svc.baseUrl() + target)}};

    httplib::SSLClient untrusting("127.0.0.1", svc.port());
    untrusting.enable_server_certificate_verification(true);
    untrusting.set_ca_cert_path("/nonexistent");
    EXPECT_FALSE(untrusting.Get(target.c_str(), headers));

    httplib::SSLClient trusting("127.0.0.1", svc.port());
    trusting.enable_server_certificate_verification(true);
    trusting.set_ca_cert_path(svc.caFile().c_str());
    const auto res = trusting.Get(target.c_str(), headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(FakeService, StopsWhileAStreamStalls) {
    auto svc = std::make_unique<FakeService>();
    fake::StreamPlan stalled;
    stalled.end = fake::StreamPlan::End::Stall;
    svc->setStreamPlans({}, stalled);
    std::thread client([port = svc->port(), base = svc->baseUrl()] {
        httplib::Client c("127.0.0.1", port);
        const httplib::Headers headers = {
            {"Authorization",
             twitter::Signer(fake::fakeAuth())
                 .header("POST", base + "/1.1/statuses/filter.json", {{"track", "x"}})}};
        c.Post("/1.1/statuses/filter.json", headers, "track=x",
               "application/x-www-form-urlencoded");
    });
    ASSERT_TRUE(svc->waitFor([&] { return svc->activeStreams() == 1; }));
    svc.reset();  // must not wait for the stall to end
    client.join();
}

}  // namespace
