// Messages per second through the whole stream client: the loopback fake floods ~3 KB tweets as
// fast as the client reads, and a listener only counts them.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "support/fake_service.h"
#include "support/fake_tweets.h"
#include "twitter/stream.h"

namespace {

class CountingListener : public twitter::StreamListener {
  public:
    explicit CountingListener(std::size_t target) : target_(target) {}

    std::optional<bool> on_data(std::string_view raw) override {
        bytes_ += raw.size();
        if (++count_ == target_) {
            std::lock_guard lock(mutex_);
            done_ = true;
            doneChanged_.notify_all();
        }
        return true;
    }

    bool waitForTarget() {
        std::unique_lock lock(mutex_);
        return doneChanged_.wait_for(lock, std::chrono::minutes(2), [&] { return done_; });
    }

    std::size_t count() const { return count_; }
    std::size_t bytes() const { return bytes_; }

  private:
    const std::size_t target_;
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> bytes_{0};
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
};

void BM_StreamThroughput(benchmark::State& state) {
    const auto perConnection = static_cast<std::size_t>(state.range(0));
    fake::FakeService service;
    fake::StreamPlan flood;
    flood.steps = {fake::StreamStep::flood(fake::tweetOfSize(3000), perConnection)};
    service.setStreamPlans({}, flood);

    std::size_t messages = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto listener = std::make_shared<CountingListener>(perConnection);
        twitter::StreamOptions options;
        options.baseUrl = service.baseUrl();
        twitter::Stream stream(fake::fakeAuth(), listener, options);
        stream.filter({"pelloran"});
        if (!listener->waitForTarget()) {
            state.SkipWithError("the stream did not deliver every message");
            break;
        }
        stream.disconnect();
        messages += listener->count();
        bytes += listener->bytes();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(messages));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_StreamThroughput)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
