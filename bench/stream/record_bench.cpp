// SPDX-License-Identifier: Apache-2.0
// What storing a streamed tweet costs.
//  - BM_Handler: MyListener::on_data for one real-shaped message (fields, the analyser, the
//    record file opened, appended and closed, the window updates posted, the console lines; the
//    GUI thread carries the updates out outside the timing), beside BM_BareAppend: only opening,
//    appending the same record bytes and closing the same file, and BM_BareLockedAppend: the same
//    with the record file's advisory lock taken, as every writer of a record file now takes it. The
//    goal is the handler within 1.3 times the bare file work, the lock included.
//  - BM_StoredEndToEnd: the loopback fake floods messages as fast as it can; messages per second
//    until every one is counted and in the record file.
// Standard output (the handler's console lines) goes to /dev/null; the report goes to the
// original standard output.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/state.h"
#include "records/record_lock.h"
#include "stream/message_fields.h"
#include "stream/my_listener.h"
#include "stream/record_file.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "twitter/stream.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records are cut off again every so many messages, outside the timing, so the file stays small.
constexpr int kTruncateEvery = 4096;

struct Workspace {
    Workspace()
        : dir(fs::temp_directory_path() / ("pelloran-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        base = (dir / "tweets").string();
        pelloran::filename.set(base);
    }
    ~Workspace() { fs::remove_all(dir); }
    fs::path dir;
    std::string base;
};

void serveGui() {
    QCoreApplication::processEvents();
}

void runHandler(benchmark::State& state, pelloran::MyListener& listener) {
    const Workspace work;
    const std::string message =
        fake::tweetJson(fake::sampleTweet(static_cast<std::size_t>(state.range(0))));
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(listener.on_data(message));
        if (++n % kTruncateEvery == 0) {
            state.PauseTiming();
            serveGui();  // the GUI thread's work, not the handler's
            fs::resize_file(work.base + ".csv", 0);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Handler(benchmark::State& state) {
    pelloran::MyListener listener;
    runHandler(state, listener);
}
BENCHMARK(BM_Handler)->DenseRange(0, 3);

// The same without the analyser's share, to see what the rest costs.
void BM_HandlerFixedScore(benchmark::State& state) {
    pelloran::MyListener listener([](std::string_view) { return 0.0; }, pelloran::guiWindowSink());
    runHandler(state, listener);
}
BENCHMARK(BM_HandlerFixedScore)->DenseRange(0, 3);

void runBareAppend(benchmark::State& state, bool locked) {
    const Workspace work;
    const std::string message =
        fake::tweetJson(fake::sampleTweet(static_cast<std::size_t>(state.range(0))));
    const pelloran::MessageFields fields = pelloran::cutMessage(message);
    std::string record;
    pelloran::RecordFile::format(record, fields, "Sentiment: Neutral");
    const std::string path = work.base + ".csv";
    int n = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (locked) {
            benchmark::DoNotOptimize(
                pelloran::lockRecordFile(fd, pelloran::RecordLockKind::Exclusive));
        }
        benchmark::DoNotOptimize(::write(fd, record.data(), record.size()));
        ::close(fd);
        if (++n % kTruncateEvery == 0) {
            state.PauseTiming();
            fs::resize_file(path, 0);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareAppend(benchmark::State& state) {
    runBareAppend(state, false);
}
BENCHMARK(BM_BareAppend)->DenseRange(0, 3);

void BM_BareLockedAppend(benchmark::State& state) {
    runBareAppend(state, true);
}
BENCHMARK(BM_BareLockedAppend)->DenseRange(0, 3);

void BM_StoredEndToEnd(benchmark::State& state) {
    const auto perKind = static_cast<std::size_t>(state.range(0));
    fake::FakeService service;
    fake::StreamPlan flood;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        flood.steps.push_back(
            fake::StreamStep::flood(fake::tweetJson(fake::sampleTweet(kind)), perKind));
    }
    service.setStreamPlans({}, flood);
    const auto total = static_cast<std::uint64_t>(4 * perKind);
    std::uint64_t stored = 0;
    for (auto _ : state) {
        const Workspace work;
        pelloran::tweet_count = 0;
        twitter::StreamOptions options;
        options.baseUrl = service.baseUrl();
        twitter::Stream stream(fake::fakeAuth(), std::make_shared<pelloran::MyListener>(), options);
        const auto start = std::chrono::steady_clock::now();
        stream.filter({"#pelloran"});
        const auto limit = start + 2min;
        while (pelloran::tweet_count < total && std::chrono::steady_clock::now() < limit) {
            serveGui();
            std::this_thread::sleep_for(200us);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        stream.disconnect();
        serveGui();
        state.SetIterationTime(took.count());
        // Every message stored: counted, and its six lines in the record file.
        std::uint64_t lines = 0;
        std::ifstream csv(work.base + ".csv");
        for (std::string line; std::getline(csv, line);) {
            ++lines;
        }
        if (pelloran::tweet_count != total || lines != 6 * total) {
            state.SkipWithError("not every message was stored");
            break;
        }
        stored += total;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(stored));
}
BENCHMARK(BM_StoredEndToEnd)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the posted window updates travel as in the program
    std::fflush(stdout);
    const int report = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    std::ofstream out("/proc/self/fd/" + std::to_string(report));

    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
