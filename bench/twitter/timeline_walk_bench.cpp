// SPDX-License-Identifier: Apache-2.0
// A whole 3,200-status timeline walk from the loopback fake: time, and connections per walk
// (the walk should reuse one).

#include <benchmark/benchmark.h>

#include "tests/support/fake_service.h"
#include "twitter/rest_client.h"
#include "twitter/service_context.h"

namespace {

// Walks the account's whole timeline once per iteration, each walk with a client of its own, and
// counts per walk the statuses, the connections to `pagesPath` and every request.
void walkTimelines(benchmark::State& state, fake::FakeService& svc,
                   const twitter::RestOptions& options, const std::string& screenName,
                   const std::string& pagesPath) {
    std::size_t statuses = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        twitter::RestClient client(fake::fakeAuth(), options);
        auto cursor = client.userTimeline(screenName);
        while (auto status = cursor.next()) {
            ++statuses;
            bytes += status->size();
        }
    }
    const auto walks = static_cast<double>(state.iterations());
    state.counters["statuses_per_walk"] = static_cast<double>(statuses) / walks;
    state.counters["connections_per_walk"] =
        static_cast<double>(svc.connectionsFor(pagesPath)) / walks;
    state.counters["requests_per_walk"] = static_cast<double>(svc.requests().size()) / walks;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(statuses));
}

void BM_TimelineWalk3200(benchmark::State& state) {
    fake::FakeService svc;
    const fake::FakeUser user;
    svc.setTimeline(user.screenName, {fake::makeTimeline(3200, user)});
    twitter::RestOptions options;
    options.baseUrl = svc.baseUrl();
    walkTimelines(state, svc, options, user.screenName, "/1.1/statuses/user_timeline.json");
}
BENCHMARK(BM_TimelineWalk3200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same account over v2 (the fake refuses v1.1): the lookup by username, then 32 pages of 100.
void BM_TimelineWalk3200V2(benchmark::State& state) {
    fake::FakeService::Options fakeOptions;
    fakeOptions.v11 = fake::FakeService::Options::V11::Refuse;
    fake::FakeService svc(fakeOptions);
    const fake::FakeUser user;
    svc.addUser(user);
    svc.setTimeline(user.screenName, {fake::makeTimeline(3200, user)});
    twitter::RestOptions options;
    options.baseUrl = svc.baseUrl();
    options.v2BaseUrl = svc.baseUrl();
    options.context = std::make_shared<twitter::ServiceContext>();
    options.context->apis().switchToV2(twitter::ApiFamily::Rest, "the benchmark");
    walkTimelines(state, svc, options, user.screenName, "/2/users/" + user.id + "/tweets");
}
BENCHMARK(BM_TimelineWalk3200V2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
