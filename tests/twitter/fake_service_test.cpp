// SPDX-License-Identifier: Apache-2.0
// The fake itself: other tests trust it to refuse what the service refuses and to send exactly
// what it was told to.

#include <gtest/gtest.h>
#include <httplib.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/fake_service.h"
#include "twitter/oauth.h"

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
    svc.setTimeline("PelloranDev", {statuses, false, 0});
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
