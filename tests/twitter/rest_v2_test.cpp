// SPDX-License-Identifier: Apache-2.0
// The REST client over API v2 against the loopback fake: the switch from v1.1, the same export
// over v2 as over v1.1, and v2's problems as failures a person can read.

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fake_service.h"
#include "tests/twitter/api_error_from.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/api_error.h"
#include "twitter/rest_client.h"
#include "twitter/service_context.h"

namespace twitter {
namespace {

using twitter::test::apiErrorFrom;

using fake::FakeService;
using V11 = FakeService::Options::V11;

struct Export {
    User user;
    std::vector<std::string> texts;
};

std::vector<fake::Tweet> timeline(const fake::FakeUser& user, std::size_t n) {
    std::vector<fake::Tweet> statuses = fake::makeTimeline(n, user);
    statuses[0].text = "fish &amp; chips &lt;3 \xf0\x9f\x98\x80 caf\xc3\xa9 a/b \"q\"\nline";
    statuses[1].text = std::string(200, 'x') + " longer than v1.1's 140";
    return statuses;
}

struct Service {
    explicit Service(FakeService::Options o) : fake(std::move(o)) {}

    RestOptions options() const {
        RestOptions o;
        o.baseUrl = fake.baseUrl();
        o.v2BaseUrl = fake.baseUrl();
        o.context = context;
        return o;
    }

    Export exportOf(const std::string& name) {
        RestClient client(fake::fakeAuth(), options());
        Export e{client.getUser(name), {}};
        auto cursor = client.userTimeline(name);
        while (auto status = cursor.next())
            e.texts.push_back(statusText(*status));
        return e;
    }

    FakeService fake;
    std::shared_ptr<ServiceContext> context = std::make_shared<ServiceContext>();
};

FakeService::Options mode(V11 v11, fake::V2TextStyle style = {}) {
    FakeService::Options o;
    o.v11 = v11;
    o.v2Text = style;
    return o;
}

struct SameCase {
    std::string name;
    V11 v11;
    fake::V2TextStyle style;
};

void PrintTo(const SameCase& c, std::ostream* os) {
    *os << c.name;
}

class RestOverV2 : public testing::TestWithParam<SameCase> {};

TEST_P(RestOverV2, GivesTheSameExportAsV11UpToTheCapOverOneConnection) {
    const SameCase& c = GetParam();
    const fake::FakeUser user;
    const auto statuses = timeline(user, 3300);
    Service v11(mode(V11::Serve));
    v11.fake.addUser(user);
    v11.fake.setTimeline(user.screenName, {statuses});
    Service v2(mode(c.v11, c.style));
    v2.fake.addUser(user);
    v2.fake.setTimeline(user.screenName, {statuses});

    testing::internal::CaptureStderr();
    const Export over11 = v11.exportOf("pellorandev");
    const Export over2 = v2.exportOf("pellorandev");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(v11.context->apis().usesV2(ApiFamily::Rest));
    EXPECT_TRUE(v2.context->apis().usesV2(ApiFamily::Rest));
    EXPECT_FALSE(v2.context->apis().usesV2(ApiFamily::Stream));
    EXPECT_EQ(over2.user.screen_name, over11.user.screen_name);
    EXPECT_EQ(over2.user.followers_count, over11.user.followers_count);
    ASSERT_EQ(over11.texts.size(), 3200u);
    EXPECT_TRUE(over2.texts == over11.texts);
    EXPECT_EQ(v2.fake.connectionsFor("/2/users/" + user.id + "/tweets"), 1u);
    std::size_t pages = 0;
    for (const fake::RequestRecord& r : v2.fake.requests()) {
        if (r.path == "/2/users/by/username/pellorandev") {
            EXPECT_EQ(r.params.find("user.fields")->second, "public_metrics");
        }
        if (r.path.ends_with("/tweets")) {
            ++pages;
            EXPECT_EQ(r.params.find("max_results")->second, "100");
            EXPECT_EQ(r.params.count("pagination_token"), pages == 1 ? 0u : 1u);
        }
        EXPECT_TRUE(r.authorized) << r.path;
    }
    EXPECT_EQ(pages, 32u);  // 32 pages of 100 reach the cap: nothing more is asked for
    const std::string line = "the service refused the v1.1 REST endpoints";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RestOverV2,
    testing::Values(SameCase{"Code453", V11::Refuse, {}}, SameCase{"Gone410", V11::Gone, {}},
                    SameCase{"HtmlUnescapedRawUtf8", V11::Refuse, {false, false, false}},
                    SameCase{"AsciiEscaped", V11::Refuse, {true, true, false}},
                    SameCase{"RawBmpUpperCaseAstralPairs", V11::Refuse, {false, false, true}}),
    [](const testing::TestParamInfo<SameCase>& row) { return row.param.name; });

TEST(RestSwitch, OtherV11FailuresDoNotSwitch) {
    Service s(mode(V11::Serve));
    RestClient client(fake::fakeAuth(), s.options());
    const ApiError e = apiErrorFrom([&] { client.getUser("nobody"); });
    EXPECT_EQ(e.httpStatus(), 404);
    EXPECT_FALSE(s.context->apis().usesV2(ApiFamily::Rest));
}

struct ProblemCase {
    std::string name;
    std::function<void(FakeService&, const fake::FakeUser&)> setUp;
    std::string lookup;  // the name typed
    bool failsInTheWalk;
    long status;
    std::string what;
};

void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class V2Problem : public testing::TestWithParam<ProblemCase> {};

TEST_P(V2Problem, ReachesTheFailurePathWithAReadableMessage) {
    const ProblemCase& c = GetParam();
    const fake::FakeUser user;
    Service s(mode(V11::Refuse));
    s.fake.addUser(user);
    s.fake.setTimeline(user.screenName, {fake::makeTimeline(250, user)});
    c.setUp(s.fake, user);
    RestClient client(fake::fakeAuth(), s.options());
    std::size_t delivered = 0;
    const ApiError e = apiErrorFrom([&] {
        (void)client.getUser(c.lookup);
        auto cursor = client.userTimeline(c.lookup);
        while (cursor.next())
            ++delivered;
    });
    EXPECT_EQ(e.kind(), c.status == 0 ? ApiError::Kind::Parse : ApiError::Kind::Http);
    EXPECT_EQ(e.httpStatus(), c.status);
    EXPECT_EQ(std::string(e.what()), c.what);
    EXPECT_EQ(delivered > 0, c.failsInTheWalk && c.name != "Protected");
    // Spent usage is final, which a rate limit is not.
    EXPECT_EQ(e.usageSpent(), c.what.find(kSpentUsageAdvice) != std::string::npos);
}

const std::string kSpent = "; " + std::string(kSpentUsageAdvice);

INSTANTIATE_TEST_SUITE_P(
    Problems, V2Problem,
    testing::Values(
        ProblemCase{"NotFoundWith200", [](FakeService&, const fake::FakeUser&) {}, "nobody", false,
                    200, "no account named nobody: Could not find user with username: [nobody]."},
        ProblemCase{"NotFoundWithTheAtDropped", [](FakeService&, const fake::FakeUser&) {},
                    "@nobody", false, 200,
                    "no account named nobody: Could not find user with username: [nobody]."},
        ProblemCase{"Suspended",
                    [](FakeService& f, const fake::FakeUser&) { f.setUserSuspended("gone"); },
                    "gone", false, 200,
                    "the account gone cannot be read: Forbidden: User has been suspended: [gone]."},
        ProblemCase{"NameOutsideThePattern", [](FakeService&, const fake::FakeUser&) {},
                    "Pelloran-Dev", false, 400,
                    "HTTP 400 from users/by/username: Invalid Request: One or more parameters to "
                    "your request was invalid.; The `username` query parameter value "
                    "[Pelloran-Dev] does not match ^[A-Za-z0-9_]{1,15}$"},
        ProblemCase{"UsageCappedLookup",
                    [](FakeService& f, const fake::FakeUser&) {
                        f.spendUsage(fake::SpentUsage::MonthlyCap);
                    },
                    "PelloranDev", false, 429,
                    "HTTP 429 from users/by/username: UsageCapExceeded: Usage cap exceeded: "
                    "Monthly product cap" +
                        kSpent},
        ProblemCase{
            "CreditsSpentLookup",
            [](FakeService& f, const fake::FakeUser&) { f.spendUsage(fake::SpentUsage::Credits); },
            "PelloranDev", false, 402,
            "HTTP 402 from users/by/username: CreditsDepleted: Your enrolled account "
            "[1122334455] does not have any credits to fulfill this request." +
                kSpent},
        ProblemCase{"PaymentRequiredWithoutJson",
                    [](FakeService& f, const fake::FakeUser&) {
                        f.spendUsage(fake::SpentUsage::Credits402Bare);
                    },
                    "PelloranDev", false, 402,
                    "HTTP 402 from users/by/username: Payment Required" + kSpent},
        ProblemCase{"UsageCappedInTheWalk",
                    [](FakeService& f, const fake::FakeUser& u) {
                        fake::FakeTimeline served{fake::makeTimeline(250, u)};
                        served.spentOnPage = 2;
                        f.setTimeline(u.screenName, served);
                    },
                    "PelloranDev", true, 429,
                    "HTTP 429 from users/tweets: UsageCapExceeded: Usage cap exceeded: Monthly "
                    "product cap" +
                        kSpent},
        ProblemCase{"CreditsSpentInTheWalk",
                    [](FakeService& f, const fake::FakeUser& u) {
                        fake::FakeTimeline served{fake::makeTimeline(250, u)};
                        served.spentOnPage = 3;
                        served.spentHow = fake::SpentUsage::Credits;
                        f.setTimeline(u.screenName, served);
                    },
                    "PelloranDev", true, 402,
                    "HTTP 402 from users/tweets: CreditsDepleted: Your enrolled account "
                    "[1122334455] does not have any credits to fulfill this request." +
                        kSpent},
        ProblemCase{"Protected",
                    [](FakeService& f, const fake::FakeUser& u) {
                        f.setTimeline(u.screenName, {fake::makeTimeline(5, u), true});
                    },
                    "PelloranDev", true, 200,
                    "HTTP 200 from users/tweets: Authorization Error: Sorry, you are not "
                    "authorized to see the user with id: [2244994945]."},
        ProblemCase{"RateLimitedWithTheResetTime",
                    [](FakeService& f, const fake::FakeUser& u) {
                        f.failRequests("/2/users/" + u.id + "/tweets",
                                       fake::RequestFault::answer(429, 2));
                    },
                    "PelloranDev", true, 429,
                    "HTTP 429 from users/tweets: Too Many Requests; the limit resets at "
                    "2023-11-14 22:28:20 UTC"},
        ProblemCase{"PagingIgnored",
                    [](FakeService& f, const fake::FakeUser& u) {
                        fake::FakeTimeline served{fake::makeTimeline(250, u)};
                        served.ignoresPaging = true;
                        f.setTimeline(u.screenName, served);
                    },
                    "PelloranDev", true, 0,
                    "unexpected answer from users/tweets: a page that does not move below the "
                    "lowest id seen so far; the walk would never end"}),
    [](const testing::TestParamInfo<ProblemCase>& row) { return row.param.name; });

TEST(V2NotFound, A404IsNotFoundToo) {
    FakeService::Options o = mode(V11::Refuse);
    o.v2NotFoundStatus = 404;
    Service s(o);
    RestClient client(fake::fakeAuth(), s.options());
    const ApiError e = apiErrorFrom([&] { client.getUser("nobody"); });
    EXPECT_EQ(e.httpStatus(), 404);
    EXPECT_EQ(std::string(e.what()),
              "no account named nobody: Could not find user with username: [nobody].");
}

// The page tells the user to type "@username": over v2 the @ goes (a v2 username holds none),
// over v1.1 the name goes exactly as typed.
TEST(TypedName, OneLeadingAtIsDroppedOverV2Only) {
    const fake::FakeUser user;
    Service v2(mode(V11::Refuse));
    v2.fake.addUser(user);
    v2.fake.setTimeline(user.screenName, {fake::makeTimeline(30, user)});
    testing::internal::CaptureStderr();
    const Export e = v2.exportOf("@PelloranDev");
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.user.screen_name, "PelloranDev");
    EXPECT_EQ(e.texts.size(), 30u);
    std::size_t lookups = 0;
    for (const fake::RequestRecord& r : v2.fake.requests())
        lookups += r.path.starts_with("/2/users/by/username/") ? 1u : 0u;
    EXPECT_EQ(lookups, 1u);  // the walk asks by the id the lookup gave, without a second lookup

    Service v11(mode(V11::Serve));
    v11.fake.addUser(user);
    RestClient client(fake::fakeAuth(), v11.options());
    EXPECT_EQ(apiErrorFrom([&] { client.getUser("@PelloranDev"); }).httpStatus(), 404);
    const fake::RequestRecord asked = v11.fake.requests().back();
    const auto sent = asked.params.find("screen_name");
    ASSERT_NE(sent, asked.params.end());
    EXPECT_EQ(sent->second, "@PelloranDev");
}

// A timeline whose size is a multiple of the page: the last page of posts still has a
// next_token, and the page after it holds only a previous_token.
TEST(V2Walk, AnEmptyLastPageWithOnlyAPreviousTokenEndsTheWalk) {
    const fake::FakeUser user;
    const auto statuses = timeline(user, 200);
    Service v11(mode(V11::Serve));
    v11.fake.addUser(user);
    v11.fake.setTimeline(user.screenName, {statuses});
    Service v2(mode(V11::Refuse));
    v2.fake.addUser(user);
    fake::FakeTimeline served{statuses};
    served.emptyLastPage = true;
    v2.fake.setTimeline(user.screenName, served);
    testing::internal::CaptureStderr();
    const Export over11 = v11.exportOf(user.screenName);
    const Export over2 = v2.exportOf(user.screenName);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(over2.texts == over11.texts);
    EXPECT_EQ(over2.texts.size(), 200u);
    std::size_t pages = 0;
    for (const fake::RequestRecord& r : v2.fake.requests())
        pages += r.path.ends_with("/tweets") ? 1u : 0u;
    EXPECT_EQ(pages, 3u);
}

TEST(V11Walk, APageThatIgnoresMaxIdEndsTheWalkWithAFailure) {
    const fake::FakeUser user;
    Service s(mode(V11::Serve));
    fake::FakeTimeline t{fake::makeTimeline(500, user)};
    t.ignoresPaging = true;
    s.fake.setTimeline(user.screenName, t);
    RestClient client(fake::fakeAuth(), s.options());
    auto cursor = client.userTimeline(user.screenName);
    std::size_t delivered = 0;
    const ApiError e = apiErrorFrom([&] {
        while (cursor.next())
            ++delivered;
    });
    EXPECT_EQ(delivered, 200u);
    EXPECT_EQ(e.kind(), ApiError::Kind::Parse);
    EXPECT_EQ(s.fake.requests().size(), 2u);
}

}  // namespace
}  // namespace twitter
