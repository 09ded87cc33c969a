// SPDX-License-Identifier: Apache-2.0
// The REST client over real HTTP against the loopback fake, which checks every signature.

#include "twitter/rest_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/twitter/api_error_from.h"
#include "twitter/api_error.h"
#include "twitter/http/curl_handles.h"

namespace {

using twitter::ApiError;
using twitter::test::apiErrorFrom;

constexpr const char* kTimelinePath = "/1.1/statuses/user_timeline.json";

std::vector<std::string> walk(twitter::TimelineCursor& cursor) {
    std::vector<std::string> out;
    while (auto status = cursor.next())
        out.push_back(std::move(*status));
    return out;
}

std::vector<std::string> jsonOf(const std::vector<fake::Tweet>& tweets, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n && i < tweets.size(); ++i)
        out.push_back(fake::tweetJson(tweets[i]));
    return out;
}

class RestClientTest : public ::testing::Test {
  protected:
    twitter::RestOptions options() const {
        twitter::RestOptions o;
        o.baseUrl = svc.baseUrl();
        return o;
    }

    fake::FakeService svc;
    fake::FakeUser user;  // PelloranDev, 1234 followers
    twitter::RestClient client{fake::fakeAuth(), options()};
};

TEST_F(RestClientTest, LooksUpAUserByTheNameAsGiven) {
    svc.addUser(user);
    const twitter::User found = client.getUser("pellorandev");
    EXPECT_EQ(found.screen_name, "PelloranDev");
    EXPECT_EQ(found.followers_count, 1234);

    (void)apiErrorFrom([&] { client.getUser("@Pelloran Dev+"); });
    const auto requests = svc.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].params.find("screen_name")->second, "@Pelloran Dev+");
    EXPECT_EQ(requests[1].userAgent, twitter::userAgent());
    EXPECT_TRUE(requests[1].authorized);
}

struct LookupCase {
    const char* name;
    enum { Fine, WrongSecret, NoServer } setup;
    std::string screenName;
    ApiError::Kind kind;
    long status;
    int code;
    std::string message;
    std::string what;  // exact, or a prefix for transport errors
};

void PrintTo(const LookupCase& row, std::ostream* os) {
    *os << row.name;
}

class LookupFailure : public RestClientTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(LookupFailure, CarriesKindStatusAndTheServiceMessage) {
    const LookupCase& row = GetParam();
    svc.addUser(user);
    const twitter::Auth good = fake::fakeAuth();
    const twitter::Auth auth = row.setup == LookupCase::WrongSecret
                                   ? twitter::Auth(good.consumerKey(), "not-the-secret")
                                         .withAccessToken(good.accessToken(), good.accessSecret())
                                   : good;
    int closedPort = 0;
    {
        const fake::FakeService gone;
        closedPort = gone.port();
    }
    twitter::RestOptions o;
    o.baseUrl = row.setup == LookupCase::NoServer ? "http://127.0.0.1:" + std::to_string(closedPort)
                                                  : svc.baseUrl();
    twitter::RestClient c(auth, o);
    const ApiError e = apiErrorFrom([&] { c.getUser(row.screenName); });
    EXPECT_EQ(e.kind(), row.kind);
    EXPECT_EQ(e.httpStatus(), row.status);
    EXPECT_EQ(e.serviceCode(), row.code);
    EXPECT_EQ(e.serviceMessage(), row.message);
    EXPECT_TRUE(std::string(e.what()).starts_with(row.what)) << e.what();
    for (const std::string& secret :
         {auth.consumerSecret(), auth.accessSecret(), auth.accessToken(), auth.consumerKey()}) {
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupFailure,
    testing::ValuesIn(std::vector<LookupCase>{
        {"UnknownUser", LookupCase::Fine, "nobody", ApiError::Kind::Http, 404, 50,
         "User not found.", "HTTP 404 from users/show: User not found. (code 50)"},
        {"WrongCredentials", LookupCase::WrongSecret, "PelloranDev", ApiError::Kind::Http, 401, 32,
         "Could not authenticate you.",
         "HTTP 401 from users/show: Could not authenticate you. (code 32)"},
        {"NoServer", LookupCase::NoServer, "PelloranDev", ApiError::Kind::Transport, 0, 0, "",
         "no answer from users/show: "},
    }),
    [](const testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.name); });

TEST_F(RestClientTest, WalksTheWholeTimelineInOrderOverOneConnectionUpToTheCap) {
    const auto statuses = fake::makeTimeline(3300, user);
    svc.setTimeline(user.screenName, {statuses});

    auto cursor = client.userTimeline("PelloranDev");
    EXPECT_EQ(walk(cursor), jsonOf(statuses, 3200));
    EXPECT_EQ(cursor.next(), std::nullopt);

    const auto requests = svc.requests();
    ASSERT_EQ(requests.size(), 16U);  // 16 full pages reach the cap: nothing more is asked for
    EXPECT_EQ(requests[0].params.count("max_id"), 0U);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].params.find("count")->second, "200");
        EXPECT_EQ(requests[i].params.find("screen_name")->second, "PelloranDev");
        if (i > 0) {
            // ids are above 2^53: the lowest id seen minus one, exactly
            const std::uint64_t lowest = std::stoull(statuses[i * 200 - 1].id);
            EXPECT_EQ(requests[i].params.find("max_id")->second, std::to_string(lowest - 1));
        }
    }
    EXPECT_EQ(svc.connectionsFor(kTimelinePath), 1U);
}

struct PageFailureCase {
    const char* name;
    bool isProtected;
    std::optional<fake::RequestFault> fault;  // on the timeline's requests
    std::size_t deliveredFirst;
    ApiError::Kind kind;
    long status;
    int code;
    std::string message;
    std::string what;  // exact, or a prefix for transport errors
};

void PrintTo(const PageFailureCase& row, std::ostream* os) {
    *os << row.name;
}

class FailingPage : public RestClientTest, public testing::WithParamInterface<PageFailureCase> {};

TEST_P(FailingPage, ThrowsAfterTheEarlierPagesWereDelivered) {
    const PageFailureCase& row = GetParam();
    const auto statuses = fake::makeTimeline(500, user);
    fake::FakeTimeline timeline{statuses};
    timeline.isProtected = row.isProtected;
    svc.setTimeline(user.screenName, timeline);
    if (row.fault)
        svc.failRequests(kTimelinePath, *row.fault);
    twitter::RestOptions o = options();
    o.retrySleep = [](std::chrono::milliseconds) {};
    twitter::RestClient c(fake::fakeAuth(), o);
    auto cursor = c.userTimeline(user.screenName);
    std::vector<std::string> delivered;
    const ApiError e = apiErrorFrom([&] {
        while (auto s = cursor.next())
            delivered.push_back(*s);
    });
    EXPECT_EQ(delivered, jsonOf(statuses, row.deliveredFirst));
    EXPECT_EQ(e.kind(), row.kind);
    EXPECT_EQ(e.httpStatus(), row.status);
    EXPECT_EQ(e.serviceCode(), row.code);
    EXPECT_EQ(e.serviceMessage(), row.message);
    EXPECT_TRUE(std::string(e.what()).starts_with(row.what)) << e.what();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingPage,
    testing::ValuesIn(std::vector<PageFailureCase>{
        {"ServerErrorFromPageThreeOn", false, fake::RequestFault::answer(500, 3, true), 400,
         ApiError::Kind::Http, 500, 131, "Internal error",
         "HTTP 500 from statuses/user_timeline: Internal error (code 131)"},
        {"ProtectedAccount", true, std::nullopt, 0, ApiError::Kind::Http, 401, 0, "Not authorized.",
         "HTTP 401 from statuses/user_timeline: Not authorized."},
        {"PageTwoDroppedEveryTime", false, fake::RequestFault::drop(2, true), 200,
         ApiError::Kind::Transport, 0, 0, "", "no answer from statuses/user_timeline: "},
    }),
    [](const testing::TestParamInfo<PageFailureCase>& p) { return std::string(p.param.name); });

TEST_F(RestClientTest, AStatusWithALoneSurrogateIsDeliveredRawAndTheOthersStillParse) {
    auto statuses = fake::makeTimeline(205, user);
    // The last of the first page, so the next max_id must come from its raw text.
    statuses[199].text = "cut emoji ";
    statuses[199].rawTextSuffix = "\\ud83d";
    svc.setTimeline(user.screenName, {statuses});

    auto cursor = client.userTimeline(user.screenName);
    const auto delivered = walk(cursor);
    ASSERT_EQ(delivered, jsonOf(statuses, 205));
    EXPECT_THROW((void)twitter::statusText(delivered[199]), std::exception);
    EXPECT_EQ(twitter::statusText(delivered[198]), statuses[198].text);
    EXPECT_EQ(twitter::statusText(delivered[200]), statuses[200].text);
}

TEST_F(RestClientTest, ALoneSurrogateOutsideTheNeededMembersCostsNothing) {
    fake::FakeUser cut = user;
    cut.screenName = "CutDescription";
    cut.rawDescriptionSuffix = "\\udc00";
    svc.addUser(cut);
    const twitter::User found = client.getUser("CutDescription");
    EXPECT_EQ(found.screen_name, "CutDescription");
    EXPECT_EQ(found.followers_count, cut.followersCount);

    fake::Tweet t;
    t.user = cut;
    EXPECT_EQ(twitter::statusText(fake::tweetJson(t)), t.text);
}

TEST(StatusText, DecodesTheServiceEscapes) {
    fake::Tweet t;
    t.text = "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" a/b\nline";
    EXPECT_EQ(twitter::statusText(fake::tweetJson(t)), t.text);
    EXPECT_THROW((void)twitter::statusText("{\"id\":1}"), std::exception);
}

struct TlsCase {
    const char* name;
    std::string certificateNames;
    bool giveCaFile;
    bool accepted;
};

void PrintTo(const TlsCase& row, std::ostream* os) {
    *os << row.name;
}

class RestClientTls : public testing::TestWithParam<TlsCase> {};

TEST_P(RestClientTls, TrustsOnlyAVerifiedCertificateForTheRightHost) {
    const TlsCase& row = GetParam();
    fake::FakeService svc(
        fake::FakeService::Options{.https = true, .certificateNames = row.certificateNames});
    svc.addUser({});
    twitter::RestOptions o;
    o.baseUrl = svc.baseUrl();
    if (row.giveCaFile)
        o.caFile = svc.caFile();
    twitter::RestClient client(fake::fakeAuth(), o);
    if (row.accepted) {
        EXPECT_EQ(client.getUser("PelloranDev").followers_count, 1234);
    } else {
        EXPECT_EQ(apiErrorFrom([&] { client.getUser("PelloranDev"); }).kind(),
                  ApiError::Kind::Transport);
        EXPECT_TRUE(svc.requests().empty());  // the refused handshake sent no request
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, RestClientTls,
                         testing::ValuesIn(std::vector<TlsCase>{
                             {"CaGivenNameMatches", "IP:127.0.0.1,DNS:localhost", true, true},
                             {"UntrustedCertificate", "IP:127.0.0.1,DNS:localhost", false, false},
                             {"TrustedForAnotherHost", "DNS:elsewhere.example", true, false},
                         }),
                         [](const testing::TestParamInfo<TlsCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
