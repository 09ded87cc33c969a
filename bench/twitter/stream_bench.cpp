// SPDX-License-Identifier: Apache-2.0
// Messages per second through the whole stream client: the loopback fake floods tweets as fast as
// the client reads, and a listener only counts them; over v1.1 (~3 KB statuses) and over v2
// (full-length posts, reshaped into v1.1 messages on the way).

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/shared_stream.h"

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

struct Delivered {
    std::size_t messages = 0;
    std::size_t bytes = 0;
};

// One stream for "pelloran" with `options`, open until a counting listener has had `count`
// messages, which are added to `total`; false when they did not all come.
bool deliverAll(const twitter::StreamOptions& options, std::size_t count, Delivered& total) {
    auto listener = std::make_shared<CountingListener>(count);
    twitter::Stream stream(fake::fakeAuth(), listener, options);
    stream.filter({"pelloran"});
    if (!listener->waitForTarget())
        return false;
    stream.disconnect();
    total.messages += listener->count();
    total.bytes += listener->bytes();
    return true;
}

void report(benchmark::State& state, const Delivered& total) {
    state.SetItemsProcessed(static_cast<std::int64_t>(total.messages));
    state.SetBytesProcessed(static_cast<std::int64_t>(total.bytes));
}

void BM_StreamThroughput(benchmark::State& state) {
    const auto perConnection = static_cast<std::size_t>(state.range(0));
    fake::FakeService service;
    fake::StreamPlan flood;
    flood.steps = {fake::StreamStep::flood(fake::tweetOfSize(3000), perConnection)};
    service.setStreamPlans({}, flood);
    twitter::StreamOptions options;
    options.baseUrl = service.baseUrl();

    Delivered total;
    for (auto _ : state) {
        if (!deliverAll(options, perConnection, total)) {
            state.SkipWithError("the stream did not deliver every message");
            break;
        }
    }
    report(state, total);
}
BENCHMARK(BM_StreamThroughput)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the v2 client: the fake refuses v1.1, so the stream goes over the app's rule
// on the shared connection, and every post is reshaped into the v1.1 message the listener gets.
void BM_StreamThroughputV2(benchmark::State& state) {
    const auto perConnection = static_cast<std::size_t>(state.range(0));
    fake::FakeService::Options fakeOptions;
    fakeOptions.v11 = fake::FakeService::Options::V11::Refuse;
    fake::FakeService service(fakeOptions);
    fake::Tweet post;
    // A full-length post with a few escapes and non-ASCII letters, as real ones carry.
    post.text = "Caf\xc3\xa9 & cr\xc3\xa8me \xf0\x9f\x98\x80 https://t.co/abcdef \"quoted\" ";
    while (post.text.size() < 270)
        post.text += "word ";
    fake::StreamPlan flood;
    flood.steps = {fake::StreamStep::v2Flood(post, perConnection)};
    service.setV2StreamPlans({}, flood);
    twitter::StreamOptions options;
    options.baseUrl = service.baseUrl();
    options.v2BaseUrl = service.baseUrl();
    options.context = std::make_shared<twitter::ServiceContext>();
    options.context->apis().switchToV2(twitter::ApiFamily::Stream, "the benchmark");

    Delivered total;
    for (auto _ : state) {
        if (!deliverAll(options, perConnection, total)) {
            state.SkipWithError("the stream did not deliver every message");
            break;
        }
        state.PauseTiming();
        // The next iteration's connection waits for this one to be gone.
        while (options.context->sharedStream().connected() || service.activeV2Streams() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
    }
    report(state, total);
}
BENCHMARK(BM_StreamThroughputV2)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
