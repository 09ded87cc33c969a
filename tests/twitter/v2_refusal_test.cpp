// SPDX-License-Identifier: Apache-2.0
// v2 refusals read for a person, and the answers that mean the app's paid usage is spent: the
// pure readers, as the service words those answers.

#include <gtest/gtest.h>

#include "twitter/answers/problem.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/answers/v2_refusal.h"

namespace twitter {
namespace {

const std::string kUsageCapped =
    R"({"account_id":"1","product_name":"standard-basic","title":"UsageCapExceeded",)"
    R"("period":"Monthly","scope":"Product","detail":"Usage cap exceeded: Monthly product cap",)"
    R"("type":"https://api.twitter.com/2/problems/usage-capped"})";

struct RefusalCase {
    std::string name;
    long status;
    std::string body;
    std::string text;  // refusalText of the body's problems
    std::string what;  // problemError's what()
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class V2Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(V2Refusal, SaysWhatTheServiceSaysAndAsksFor) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(refusalText(readAnswer(c.body).problems), c.text);
    EXPECT_EQ(std::string(problemError("tweets/search/stream/rules", c.status, readAnswer(c.body),
                                       "1700000000")
                              .what()),
              c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, V2Refusal,
    testing::Values(
        RefusalCase{
            "ClientNotEnrolled", 403,
            R"({"client_id":"27316216","detail":"When authenticating requests to the Twitter API v2 )"
            R"(endpoints, you must use keys and tokens from a Twitter developer App that is )"
            R"(attached to a Project.","registration_url":"https://developer.twitter.com/en/docs/)"
            R"(projects/overview","title":"Client Forbidden","required_enrollment":"Appropriate )"
            R"(Level of API Access","reason":"client-not-enrolled","type":"https://api.twitter.)"
            R"(com/2/problems/client-forbidden"})",
            "Client Forbidden: When authenticating requests to the Twitter API v2 endpoints, you "
            "must use keys and tokens from a Twitter developer App that is attached to a Project. "
            "(reason: client-not-enrolled; required enrollment: Appropriate Level of API Access; "
            "register at https://developer.twitter.com/en/docs/projects/overview)",
            "HTTP 403 from tweets/search/stream/rules: Client Forbidden: When authenticating "
            "requests to the Twitter API v2 endpoints, you must use keys and tokens from a Twitter "
            "developer App that is attached to a Project. (reason: client-not-enrolled; required "
            "enrollment: Appropriate Level of API Access; register at "
            "https://developer.twitter.com/en/docs/projects/overview)"},
        RefusalCase{"RuleCapAsATopLevelProblem", 400,
                    R"({"title":"RulesCapExceeded","detail":"Rule cap exceeded. You cannot add )"
                    R"(more than 1000 rules.","type":"https://api.x.com/2/problems/rule-cap"})",
                    "RulesCapExceeded: Rule cap exceeded. You cannot add more than 1000 rules.",
                    "HTTP 400 from tweets/search/stream/rules: RulesCapExceeded: Rule cap "
                    "exceeded. You cannot add more than 1000 rules."},
        RefusalCase{"InvalidRuleWithSeveralDetails", 200,
                    R"({"meta":{"summary":{"created":0,"invalid":1}},"errors":[{"value":"#a -",)"
                    R"("details":["Rules must not end with an operator.","Rules can be at most )"
                    R"(512 characters long."],"title":"UnprocessableEntity","type":"https://api.)"
                    R"(twitter.com/2/problems/invalid-rules"}]})",
                    "UnprocessableEntity: Rules must not end with an operator.; Rules can be at "
                    "most 512 characters long. (rule: #a -)",
                    "HTTP 200 from tweets/search/stream/rules: UnprocessableEntity: Rules must "
                    "not end with an operator.; Rules can be at most 512 characters long. (rule: "
                    "#a -)"},
        RefusalCase{
            "DuplicateRuleNamesTheRule", 201,
            R"({"errors":[{"value":"#cats","id":"1273026480692322304","title":)"
            R"("DuplicateRule","type":"https://api.twitter.com/2/problems/duplicate-rules"}]})",
            "DuplicateRule (rule: #cats)",
            "HTTP 201 from tweets/search/stream/rules: DuplicateRule (rule: #cats)"},
        RefusalCase{"ANotFoundValueIsNoRule", 200,
                    R"({"errors":[{"value":"x","detail":"Could not find user with username: [x].",)"
                    R"("title":"Not Found Error","type":"https://api.twitter.com/2/problems/)"
                    R"(resource-not-found"}]})",
                    "Not Found Error: Could not find user with username: [x].",
                    "HTTP 200 from tweets/search/stream/rules: Not Found Error: Could not find "
                    "user with username: [x]."},
        RefusalCase{"RateLimitGivesTheResetTime", 429,
                    R"({"title":"Too Many Requests","detail":"Too Many Requests","type":)"
                    R"("about:blank","status":429})",
                    "Too Many Requests",
                    "HTTP 429 from tweets/search/stream/rules: Too Many Requests; the limit "
                    "resets at 2023-11-14 22:13:20 UTC"},
        RefusalCase{"UsageCappedSaysWaitingCannotHelp", 429, kUsageCapped,
                    "UsageCapExceeded: Usage cap exceeded: Monthly product cap",
                    "HTTP 429 from tweets/search/stream/rules: UsageCapExceeded: Usage cap "
                    "exceeded: Monthly product cap; " +
                        std::string(kSpentUsageAdvice)},
        RefusalCase{"NoProblemsAtAll", 503, "Service Unavailable", "",
                    "HTTP 503 from tweets/search/stream/rules: Service Unavailable"}),
    [](const testing::TestParamInfo<RefusalCase>& row) { return row.param.name; });

struct SpentCase {
    std::string name;
    long status;
    std::string body;
    bool spent;
};

void PrintTo(const SpentCase& c, std::ostream* os) {
    *os << c.name;
}

class SpentUsage : public testing::TestWithParam<SpentCase> {};

TEST_P(SpentUsage, IsToldFromARateLimit) {
    const SpentCase& c = GetParam();
    const Answer answer = readAnswer(c.body);
    EXPECT_EQ(spentUsage(c.status, answer.problems), c.spent);
    const ApiError e = problemError("users/tweets", c.status, answer, "1700000000");
    EXPECT_EQ(e.usageSpent(), c.spent);
    EXPECT_EQ(e.kind(), ApiError::Kind::Http);
    EXPECT_EQ(e.httpStatus(), c.status);
    const std::string what = e.what();
    EXPECT_EQ(what.find(kSpentUsageAdvice) != std::string::npos, c.spent) << what;
    // A spent cap does not come back when the rate limit resets.
    if (c.spent) {
        EXPECT_EQ(what.find("resets"), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SpentUsage,
    testing::Values(
        SpentCase{"UsageCappedByType", 429, kUsageCapped, true},
        SpentCase{"UsageCappedOnAnotherHost", 429,
                  R"({"title":"Capped","type":"https://api.x.com/2/problems/usage-capped"})", true},
        SpentCase{"UsageCappedByTitleOnly", 429,
                  R"({"title":"UsageCapExceeded","detail":"Usage cap exceeded: Monthly product )"
                  R"(cap","type":"about:blank"})",
                  true},
        SpentCase{"UsageCappedInAnErrorsArray", 200,
                  R"({"errors":[{"title":"UsageCapExceeded","type":"https://api.twitter.com/2/)"
                  R"(problems/usage-capped"}]})",
                  true},
        SpentCase{"CreditsDepleted402", 402,
                  R"({"title":"CreditsDepleted","detail":"Your enrolled account does not have any )"
                  R"(credits to fulfill this request.","type":"https://api.x.com/2/problems/)"
                  R"(credits-depleted"})",
                  true},
        SpentCase{"PaymentRequiredWithoutJson", 402, "Payment Required", true},
        SpentCase{"PaymentRequiredEmpty", 402, "", true},
        SpentCase{"ARateLimitIsNot", 429,
                  R"({"title":"Too Many Requests","detail":"Too Many Requests","type":)"
                  R"("about:blank","status":429})",
                  false},
        SpentCase{"TooManyConnectionsIsNot", 429,
                  R"({"title":"ConnectionException","detail":"This stream is currently at the )"
                  R"(maximum allowed connection limit.","connection_issue":"TooManyConnections",)"
                  R"("type":"https://api.twitter.com/2/problems/streaming-connection"})",
                  false},
        SpentCase{"AV11RateLimitIsNot", 429,
                  R"({"errors":[{"code":88,"message":"Rate limit )"
                  R"(exceeded"}]})",
                  false},
        SpentCase{"APathThatOnlyEndsLikeItIsNot", 429,
                  R"({"title":"x","type":"https://api.x.com/2/problems/not-usage-capped"})",
                  false}),
    [](const testing::TestParamInfo<SpentCase>& row) { return row.param.name; });

TEST(SpentUsage, A402FromAV11EndpointIsSpentToo) {
    const ApiError e = httpError("users/show", 402, readAnswer(""));
    EXPECT_TRUE(e.usageSpent());
    EXPECT_EQ(std::string(e.what()),
              "HTTP 402 from users/show: Payment Required; " + std::string(kSpentUsageAdvice));
    EXPECT_FALSE(
        httpError("users/show", 429, readAnswer(R"({"errors":[{"code":88,"message":"x"}]})"))
            .usageSpent());
}

}  // namespace
}  // namespace twitter
