// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/request_retry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "twitter/answers/service_error.h"

namespace twitter {
namespace {

constexpr long long giveUp = -1;

struct RetryCase {
    std::string name;
    ApiError failure;
    std::vector<long long> waits;  // after the 1st, 2nd, 3rd and 4th failed try, in ms
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

ApiError http(long status, bool usageSpent = false) {
    return ApiError(ApiError::Kind::Http, "HTTP " + std::to_string(status), status, 0, {},
                    usageSpent);
}

const std::vector<long long> kAskedAgain{1'000, 2'000, 4'000, giveUp};
const std::vector<long long> kFinal{giveUp, giveUp, giveUp, giveUp};

class RetryWait : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryWait, ThreeMoreTriesForWhatTheNextTryMayNotMeet) {
    const RetryCase& c = GetParam();
    std::vector<long long> waits;
    for (int failedTries = 1; failedTries <= 4; ++failedTries) {
        const auto wait = retryWait(c.failure, failedTries);
        waits.push_back(wait ? wait->count() : giveUp);
    }
    EXPECT_EQ(waits, c.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RetryWait,
    testing::ValuesIn(std::vector<RetryCase>{
        {"Http500", http(500), kAskedAgain},
        {"Http503", http(503), kAskedAgain},
        {"Http599", http(599), kAskedAgain},
        {"ConnectionDroppedOrTimedOut",
         transportError("users/show", "transfer closed with 10 bytes remaining to read", true),
         kAskedAgain},
        {"ConnectionNeverMade",
         transportError("users/show", "Failed to connect to 127.0.0.1 port 9: Couldn't connect",
                        false),
         kFinal},
        {"RateLimited429", http(429), kFinal},
        {"UsageCapSpent429", http(429, true), kFinal},
        {"CreditsSpent402", http(402, true), kFinal},
        {"CredentialsRefused401", http(401), kFinal},
        {"V11Refused403",
         httpError("users/show", 403, readAnswer(R"({"errors":[{"code":453,"message":"x"}]})")),
         kFinal},
        {"NotFound404", http(404), kFinal},
        {"BadRequest400", http(400), kFinal},
        {"ProblemsInA200", http(200), kFinal},
        {"AnswerNotReadable", parseError("users/tweets", "a page without a usable id_str"), kFinal},
        {"BeyondTheStatusRange600", http(600), kFinal},
    }),
    [](const testing::TestParamInfo<RetryCase>& row) { return row.param.name; });

TEST(RetryLine, SaysWhatFailedAndHowLongTheWaitIs) {
    EXPECT_EQ(
        retryLine(httpError("users/show", 503,
                            readAnswer(R"({"errors":[{"code":130,"message":"Over capacity"}]})")),
                  std::chrono::seconds(2)),
        "twitter: HTTP 503 from users/show: Over capacity (code 130); trying again in 2 s");
}

}  // namespace
}  // namespace twitter
