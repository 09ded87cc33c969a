// SPDX-License-Identifier: Apache-2.0
// The timeline export of a 3,200-status account from the loopback fake, beside fetching the same
// pages alone and fetching them with each text decoded: what the export adds to the fetch.
//
// The export's console lines go to /dev/null; the results are written to standard error.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/seams.h"
#include "app/state.h"
#include "program/main_window.h"
#include "tests/support/fake_service.h"
#include "timeline/grab_user_tweets.h"
#include "twitter/rest_client.h"

namespace {

constexpr const char* kAccount = "PelloranDev";

// One fake, one account at the service's cap, for every run.
fake::FakeService& service() {
    static fake::FakeService s;
    static const bool filled = [] {
        fake::FakeUser user;
        user.screenName = kAccount;
        s.addUser(user);
        fake::FakeTimeline timeline;
        timeline.statuses = fake::makeTimeline(3200, user);
        s.setTimeline(kAccount, std::move(timeline));
        return true;
    }();
    (void)filled;
    return s;
}

twitter::RestOptions options() {
    twitter::RestOptions o;
    o.baseUrl = service().baseUrl();
    return o;
}

void BM_FetchPages(benchmark::State& state) {
    const twitter::Auth auth = fake::fakeAuth();
    std::size_t statuses = 0;
    for (auto _ : state) {
        twitter::RestClient client(auth, options());
        benchmark::DoNotOptimize(client.getUser(kAccount));
        twitter::TimelineCursor walk = client.userTimeline(kAccount);
        while (const std::optional<std::string> raw = walk.next()) {
            benchmark::DoNotOptimize(raw->data());
            ++statuses;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(statuses));
}
BENCHMARK(BM_FetchPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, also decoding each status's text: the part of the export's own work that is the
// client's.
void BM_FetchAndDecode(benchmark::State& state) {
    const twitter::Auth auth = fake::fakeAuth();
    std::size_t statuses = 0;
    for (auto _ : state) {
        twitter::RestClient client(auth, options());
        benchmark::DoNotOptimize(client.getUser(kAccount));
        twitter::TimelineCursor walk = client.userTimeline(kAccount);
        while (const std::optional<std::string> raw = walk.next()) {
            benchmark::DoNotOptimize(twitter::statusText(*raw));
            ++statuses;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(statuses));
}
BENCHMARK(BM_FetchAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Export(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string base = dir.filePath(QStringLiteral("export")).toStdString();
    pelloran::auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
    pelloran::Seams seams = pelloran::seams();
    seams.rest = options();
    const pelloran::ScopedSeams service(std::move(seams));
    pelloran::filename.set(base);
    pelloran::MainWindow window(QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg"));
    // As the user meets it: the window shown, on the user page, its counter and display showing
    // every status as it is written.
    window.show();
    window.userTweetsButton()->click();
    QApplication::processEvents();

    // Dismisses the closing message as soon as its own event loop runs.
    QTimer dismiss;
    dismiss.setInterval(0);
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    dismiss.start();

    for (auto _ : state) {
        pelloran::GrabUserTweets(QString::fromLatin1(kAccount));
        state.PauseTiming();
        std::remove((base + ".txt").c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 3200);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0)
        throw std::runtime_error("cannot send the console to /dev/null");
    close(devNull);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
