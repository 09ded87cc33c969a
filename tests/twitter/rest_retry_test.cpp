// SPDX-License-Identifier: Apache-2.0
// The REST client asks a failed lookup or timeline page again, over real HTTP against the
// loopback fake (which refuses a replayed nonce): what is asked again, how often, after which
// waits, said how on standard error, and that every try is the same request signed afresh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/console_recorder.h"
#include "tests/support/fake_service.h"
#include "twitter/api_error.h"
#include "twitter/rest_client.h"
#include "twitter/service_context.h"

namespace twitter {
namespace {

using fake::RequestFault;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

enum class Api { V11, V2 };
enum class Asked { Lookup, PageTwo };

constexpr std::size_t kPosts = 250;  // v1.1: pages of 200, 50 and an empty one; v2: 100, 100, 50

std::size_t pageSize(Api api) {
    return api == Api::V11 ? 200 : 100;
}

// Every request of an export that meets no fault: the three pages and the lookup, over v2 after
// the v1.1 lookup that today's service refuses.
std::size_t requestsWithoutFault(Api api) {
    return api == Api::V11 ? 4 : 5;
}

std::string pathOf(Api api, Asked asked, const fake::FakeUser& user) {
    if (api == Api::V11)
        return asked == Asked::Lookup ? "/1.1/users/show.json" : "/1.1/statuses/user_timeline.json";
    return asked == Asked::Lookup ? "/2/users/by/username/" + user.screenName
                                  : "/2/users/" + user.id + "/tweets";
}

struct RetryCase {
    const char* name;
    Api api;
    Asked asked;
    std::optional<RequestFault> fault;    // on the asked request's path
    std::size_t tries;                    // of the asked request
    std::vector<long long> waits;         // ms
    std::optional<ApiError::Kind> fails;  // empty: every post is delivered
    long status = 0;                      // of the failure
};

void PrintTo(const RetryCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<long long> kOneWait{1'000};
const std::vector<long long> kEveryWait{1'000, 2'000, 4'000};
constexpr auto kHttp = ApiError::Kind::Http;
constexpr auto kTransport = ApiError::Kind::Transport;

class RetriedRequest : public testing::TestWithParam<RetryCase> {
  protected:
    static fake::FakeService::Options mode(Api api) {
        fake::FakeService::Options o;
        if (api == Api::V2)
            o.v11 = fake::FakeService::Options::V11::Refuse;
        return o;
    }

    RestOptions options() {
        RestOptions o;
        o.baseUrl = svc.baseUrl();
        o.v2BaseUrl = svc.baseUrl();
        o.context = std::make_shared<ServiceContext>();
        // A stalled try ends by the timeout, the only real time a row spends.
        o.requestTimeout = std::chrono::seconds(2);
        o.retrySleep = [this](std::chrono::milliseconds wait) { waits.push_back(wait.count()); };
        return o;
    }

    // The requests for `path`, in order.
    std::vector<fake::RequestRecord> requestsFor(const std::string& path) const {
        std::vector<fake::RequestRecord> out;
        for (const fake::RequestRecord& r : svc.requests()) {
            if (r.path == path)
                out.push_back(r);
        }
        return out;
    }

    fake::FakeService svc{mode(GetParam().api)};
    fake::FakeUser user;
    std::vector<long long> waits;
    pelloran::test::ConsoleRecorder console;
};

TEST_P(RetriedRequest, AsksTheSameRequestAgainOnlyAfterWhatTheNextTryMayNotMeet) {
    const RetryCase& c = GetParam();
    svc.addUser(user);
    const std::vector<fake::Tweet> statuses = fake::makeTimeline(kPosts, user);
    svc.setTimeline(user.screenName, {statuses});
    const std::string path = pathOf(c.api, c.asked, user);
    if (c.fault)
        svc.failRequests(path, *c.fault);

    RestClient client(fake::fakeAuth(), options());
    std::size_t delivered = 0;
    std::optional<ApiError> failure;
    try {
        EXPECT_EQ(client.getUser(user.screenName).screen_name, user.screenName);
        TimelineCursor cursor = client.userTimeline(user.screenName);
        while (cursor.next())
            ++delivered;
    } catch (const ApiError& e) {
        failure = e;
    }

    // What the export gets: every post, or those before the page, and the last try's failure.
    ASSERT_EQ(failure.has_value(), c.fails.has_value()) << (failure ? failure->what() : "");
    if (failure) {
        EXPECT_EQ(failure->kind(), *c.fails);
        EXPECT_EQ(failure->httpStatus(), c.status);
        EXPECT_EQ(delivered, c.asked == Asked::PageTwo ? pageSize(c.api) : 0u);
    } else {
        EXPECT_EQ(delivered, kPosts);
        // Each retry is one request more, and nothing else is.
        EXPECT_EQ(svc.requests().size(), requestsWithoutFault(c.api) + c.tries - 1);
    }

    // The asked request's tries: the same query each time (the same max_id or pagination_token
    // for a page), each signed with a nonce of its own, which the fake would refuse again.
    std::vector<fake::RequestRecord> asked = requestsFor(path);
    if (c.asked == Asked::PageTwo)
        asked.erase(asked.begin());
    ASSERT_GE(asked.size(), c.tries);
    asked.resize(c.tries);
    for (const fake::RequestRecord& r : asked) {
        EXPECT_EQ(r.params, asked.front().params);
        EXPECT_TRUE(r.authorized);
    }
    if (c.asked == Asked::PageTwo) {
        EXPECT_EQ(asked.front().params.count(c.api == Api::V11 ? "max_id" : "pagination_token"),
                  1u);
    }
    if (failure) {
        EXPECT_EQ(requestsFor(path).size() - (c.asked == Asked::PageTwo ? 1 : 0), c.tries);
    }

    // Each wait, and one line on standard error for it.
    EXPECT_EQ(waits, c.waits);
    const std::vector<std::string> lines = console.errWith("; trying again in ");
    ASSERT_EQ(lines.size(), c.waits.size());
    const Auth auth = fake::fakeAuth();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_THAT(lines[i],
                    AllOf(StartsWith("twitter: "),
                          EndsWith("; trying again in " + std::to_string(c.waits[i] / 1000) + " s"),
                          Not(HasSubstr(auth.consumerKey())), Not(HasSubstr(auth.consumerSecret())),
                          Not(HasSubstr(auth.accessToken())), Not(HasSubstr(auth.accessSecret()))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RetriedRequest,
    testing::ValuesIn(std::vector<RetryCase>{
        {"V11NoFault", Api::V11, Asked::PageTwo, std::nullopt, 1, {}, std::nullopt},
        {"V11PageTwo500Once", Api::V11, Asked::PageTwo, RequestFault::answer(500, 2), 2, kOneWait,
         std::nullopt},
        {"V11PageTwoDroppedOnce", Api::V11, Asked::PageTwo, RequestFault::drop(2), 2, kOneWait,
         std::nullopt},
        {"V11PageTwoTimedOutOnce", Api::V11, Asked::PageTwo, RequestFault::stall(2), 2, kOneWait,
         std::nullopt},
        {"V11PageTwo503ForGood", Api::V11, Asked::PageTwo, RequestFault::answer(503, 2, true), 4,
         kEveryWait, kHttp, 503},
        {"V11PageTwoDroppedForGood", Api::V11, Asked::PageTwo, RequestFault::drop(2, true), 4,
         kEveryWait, kTransport, 0},
        {"V11PageTwo429",
         Api::V11,
         Asked::PageTwo,
         RequestFault::answer(429, 2),
         1,
         {},
         kHttp,
         429},
        {"V11Lookup500Once", Api::V11, Asked::Lookup, RequestFault::answer(500, 1), 2, kOneWait,
         std::nullopt},
        {"V11Lookup503ForGood", Api::V11, Asked::Lookup, RequestFault::answer(503, 1, true), 4,
         kEveryWait, kHttp, 503},
        {"V11Lookup404", Api::V11, Asked::Lookup, RequestFault::answer(404, 1), 1, {}, kHttp, 404},
        {"V2NoFault", Api::V2, Asked::PageTwo, std::nullopt, 1, {}, std::nullopt},
        {"V2PageTwo500Once", Api::V2, Asked::PageTwo, RequestFault::answer(500, 2), 2, kOneWait,
         std::nullopt},
        {"V2PageTwoDroppedOnce", Api::V2, Asked::PageTwo, RequestFault::drop(2), 2, kOneWait,
         std::nullopt},
        {"V2PageTwo503ForGood", Api::V2, Asked::PageTwo, RequestFault::answer(503, 2, true), 4,
         kEveryWait, kHttp, 503},
        {"V2PageTwo429", Api::V2, Asked::PageTwo, RequestFault::answer(429, 2), 1, {}, kHttp, 429},
        {"V2PageTwoCreditsSpent402",
         Api::V2,
         Asked::PageTwo,
         RequestFault::answer(402, 2),
         1,
         {},
         kHttp,
         402},
        {"V2LookupDroppedOnce", Api::V2, Asked::Lookup, RequestFault::drop(1), 2, kOneWait,
         std::nullopt},
        {"V2LookupDroppedForGood", Api::V2, Asked::Lookup, RequestFault::drop(1, true), 4,
         kEveryWait, kTransport, 0},
        {"V2Lookup429", Api::V2, Asked::Lookup, RequestFault::answer(429, 1), 1, {}, kHttp, 429},
    }),
    [](const testing::TestParamInfo<RetryCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace twitter
