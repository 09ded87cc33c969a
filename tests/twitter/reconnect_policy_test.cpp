// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/reconnect_policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace twitter {
namespace {

using std::chrono::milliseconds;
using Wait = ReconnectPolicy::Wait;

constexpr long long giveUp = -1;

std::vector<long long> waits(ReconnectPolicy& policy, int n,
                             const std::function<Wait(ReconnectPolicy&)>& failure) {
    std::vector<long long> out;
    for (int i = 0; i < n; ++i) {
        const Wait w = failure(policy);
        out.push_back(w ? w->count() : giveUp);
    }
    return out;
}

struct BackOffCase {
    std::string name;
    std::function<Wait(ReconnectPolicy&)> failure;
    std::vector<long long> expected;
};

void PrintTo(const BackOffCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatedFailures : public testing::TestWithParam<BackOffCase> {};

TEST_P(RepeatedFailures, BackOffByKind) {
    const BackOffCase& c = GetParam();
    ReconnectPolicy policy;
    EXPECT_EQ(waits(policy, static_cast<int>(c.expected.size()), c.failure), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RepeatedFailures,
    testing::ValuesIn(std::vector<BackOffCase>{
        {"NetworkErrorsStepUpByAQuarterSecond",
         [](ReconnectPolicy& p) { return p.networkError(); },
         {250, 500, 750, 1000, 1250}},
        {"Http503DoublesFromFiveSeconds",
         [](ReconnectPolicy& p) { return p.httpError(503); },
         {5'000, 10'000, 20'000, 40'000, 80'000, 160'000, 320'000, 320'000, 320'000}},
        {"Http500", [](ReconnectPolicy& p) { return p.httpError(500); }, {5'000, 10'000}},
        {"Http420DoublesFromOneMinuteUpToSixteen",
         [](ReconnectPolicy& p) { return p.httpError(420); },
         {60'000, 120'000, 240'000, 480'000, 960'000, 960'000}},
        {"Http429", [](ReconnectPolicy& p) { return p.httpError(429); }, {60'000, 120'000}},
    }),
    [](const testing::TestParamInfo<BackOffCase>& p) { return p.param.name; });

TEST(ReconnectPolicy, NetworkBackOffStopsAtSixteenSeconds) {
    ReconnectPolicy policy;
    const std::vector<long long> w =
        waits(policy, 200, [](ReconnectPolicy& p) { return p.networkError(); });
    EXPECT_EQ(w[63], 16'000);
    EXPECT_EQ(w[64], 16'000);
    EXPECT_EQ(w[199], 16'000);
    EXPECT_EQ(w[62], 15'750);
}

TEST(ReconnectPolicy, FinalStatusesGiveUp) {
    for (long status : {401L, 403L, 404L, 406L, 413L, 416L}) {
        ReconnectPolicy policy;
        EXPECT_EQ(policy.httpError(status), std::nullopt) << status;
    }
    for (long status : {400L, 420L, 429L, 500L, 502L, 503L, 504L}) {
        ReconnectPolicy policy;
        EXPECT_NE(policy.httpError(status), std::nullopt) << status;
    }
}

TEST(ReconnectPolicy, DropOfALiveConnectionReconnectsAtOnceEveryTime) {
    ReconnectPolicy policy;
    for (int i = 0; i < 5; ++i) {
        policy.accepted();
        policy.receivedData();
        EXPECT_EQ(policy.dropped(), milliseconds{0});
    }
}

TEST(ReconnectPolicy, ServiceThatAcceptsAndDropsAtOnceIsBackedOff) {
    ReconnectPolicy policy;
    std::vector<long long> w;
    for (int i = 0; i < 4; ++i) {
        policy.accepted();  // a 200, then the connection ends before a single byte
        w.push_back(policy.dropped()->count());
    }
    EXPECT_EQ(w, (std::vector<long long>{0, 250, 500, 750}));
    policy.accepted();
    policy.receivedData();
    EXPECT_EQ(policy.dropped(), milliseconds{0});
}

TEST(ReconnectPolicy, SuccessStartsBackOffsAfresh) {
    ReconnectPolicy policy;
    policy.httpError(503);
    policy.httpError(503);
    policy.httpError(420);
    policy.accepted();
    EXPECT_EQ(policy.httpError(503), milliseconds{5'000});
    EXPECT_EQ(policy.httpError(420), milliseconds{60'000});

    policy.networkError();
    policy.networkError();
    policy.receivedData();
    EXPECT_EQ(policy.networkError(), milliseconds{250});
}

TEST(ReconnectPolicy, KindsCountSeparately) {
    ReconnectPolicy policy;
    EXPECT_EQ(policy.httpError(503), milliseconds{5'000});
    EXPECT_EQ(policy.networkError(), milliseconds{250});
    EXPECT_EQ(policy.httpError(420), milliseconds{60'000});
    EXPECT_EQ(policy.httpError(503), milliseconds{10'000});
}

}  // namespace
}  // namespace twitter
