// SPDX-License-Identifier: Apache-2.0
// The follower: a file read on its own thread, records appended while it follows, and a file
// shortened, replaced, removed or not there at all.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "report/record_follower.h"
#include "tests/report/report_fixture.h"

namespace report {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Collects what the follower tells; the test waits for what it expects (a bound only against a
// hang, never a figure of speed).
class Collector : public FollowListener {
  public:
    void progress(std::uint64_t, std::uint64_t) override {}
    void snapshot(ReportSnapshot snapshot) override {
        const std::lock_guard lock(mutex_);
        snapshots_.push_back(std::move(snapshot));
        changed_.notify_all();
    }
    void failed(std::string report) override {
        const std::lock_guard lock(mutex_);
        failures_.push_back(std::move(report));
        changed_.notify_all();
    }

    ReportSnapshot waitFor(const std::function<bool(const ReportSnapshot&)>& wanted) {
        std::unique_lock lock(mutex_);
        const bool seen = changed_.wait_for(
            lock, 60s, [&] { return !snapshots_.empty() && wanted(snapshots_.back()); });
        EXPECT_TRUE(seen) << "no such snapshot came";
        return snapshots_.empty() ? ReportSnapshot{} : snapshots_.back();
    }
    std::string waitForFailure() {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, 60s, [&] { return !failures_.empty(); }));
        return failures_.empty() ? "" : failures_.back();
    }
    std::size_t snapshots() {
        const std::lock_guard lock(mutex_);
        return snapshots_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReportSnapshot> snapshots_;
    std::vector<std::string> failures_;
};

constexpr FollowTiming kQuick{10ms, 10ms, 10ms};

std::string record(const std::string& user, const std::string& id, const char* classLine) {
    return "Twitter Username: " + user + "\nTweet: #live post\"\nLink: https://twitter.com/" +
           user + "/status/" + id + "\n" + classLine + "\n\n\n";
}

class Following : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    fs::path file(const std::string& name = "stream.csv") const {
        return fs::path(scratch_.path().toStdString()) / name;
    }
    void append(const std::string& bytes, const std::string& name = "stream.csv") const {
        std::ofstream(file(name), std::ios::binary | std::ios::app) << bytes;
    }

    QTemporaryDir scratch_;
    Collector seen_;
};

bool caughtUp(const ReportSnapshot& s) {
    return s.state == ReadState::following;
}

TEST_F(Following, RecordsAppendedAppearInTheCountsAndTheChart) {
    fs::copy_file(test::kFixture, file());
    RecordFollower follower(file().string(), seen_, kQuick);
    ReportSnapshot s = seen_.waitFor(caughtUp);
    EXPECT_EQ(s.records, 5u);
    EXPECT_EQ(s.skippedLines, test::kFixtureSkipped);
    EXPECT_EQ(s.tornBytes, test::kFixtureTorn);
    EXPECT_EQ(s.buckets.size(), 5u);  // 15:00 to 15:04
    const std::uint64_t size = fs::file_size(file());
    EXPECT_EQ(s.bytesRead, size);

    // The torn tail's record is finished, as the stream's mend of issue 26 completes one, and
    // two more come, a minute later.
    append("61\nSentiment: Negative\n\n\n" +
           record("marenholt", "1371115147883446272", "Sentiment: Negative") +
           record("nils", "1371115147883446273", "Sentiment: Postive"));
    s = seen_.waitFor([](const ReportSnapshot& x) { return x.records == 8; });
    EXPECT_EQ(s.generation, 0u);  // read on, not again from the start
    EXPECT_EQ(s.tornBytes, 0u);
    EXPECT_EQ(s.bytesRead, fs::file_size(file()));
    EXPECT_EQ(s.totals[indexOf(Sentiment::negative)], 3u);
    ASSERT_EQ(s.buckets.size(), 6u);
    EXPECT_EQ(s.buckets.back().counts, (std::array<std::uint64_t, 3>{1, 0, 1}));
    ASSERT_FALSE(s.hashtags.empty());
    EXPECT_EQ(s.hashtags.front().name, "live");
    EXPECT_EQ(s.hashtags.front().count, 2u);
}

TEST_F(Following, AFileShortenedIsReadAgainFromItsStart) {
    fs::copy_file(test::kFixture, file());
    RecordFollower follower(file().string(), seen_, kQuick);
    seen_.waitFor(caughtUp);
    fs::resize_file(file(), 0);
    append(record("nils", "1371115147883446273", "Sentiment: Postive"));
    const ReportSnapshot s =
        seen_.waitFor([](const ReportSnapshot& x) { return x.generation == 1 && caughtUp(x); });
    EXPECT_EQ(s.records, 1u);
    EXPECT_EQ(s.skippedLines, 0u);
    EXPECT_EQ(s.totals[indexOf(Sentiment::positive)], 1u);
}

TEST_F(Following, AFileShortenedAndGrownPastWhereItWasIsReadAgain) {
    fs::copy_file(test::kFixture, file());
    RecordFollower follower(file().string(), seen_, kQuick);
    seen_.waitFor(caughtUp);
    // Cut back to its first record and grown past its old size between two looks: the bytes
    // where the reading stood are other bytes now.
    {
        std::string bytes = test::fileBytes(file());
        bytes.resize(bytes.find("Twitter Username: jorn_k"));
        for (int i = 0; i < 20; ++i) {
            bytes += record("nils", std::to_string(1371115147883446273 + i), "Sentiment: Neutral");
        }
        std::ofstream(file(), std::ios::binary | std::ios::in | std::ios::out) << bytes;
    }
    const ReportSnapshot s =
        seen_.waitFor([](const ReportSnapshot& x) { return x.generation >= 1 && caughtUp(x); });
    EXPECT_EQ(s.records, 21u);
    EXPECT_EQ(s.totals[indexOf(Sentiment::neutral)], 20u);
}

TEST_F(Following, AFileReplacedIsReadAgainFromItsStart) {
    fs::copy_file(test::kFixture, file());
    RecordFollower follower(file().string(), seen_, kQuick);
    seen_.waitFor(caughtUp);
    append(record("nils", "1371115147883446273", "Sentiment: Negative"), "new.csv");
    fs::rename(file("new.csv"), file());
    const ReportSnapshot s =
        seen_.waitFor([](const ReportSnapshot& x) { return x.generation == 1 && caughtUp(x); });
    EXPECT_EQ(s.records, 1u);
    EXPECT_EQ(s.totals[indexOf(Sentiment::negative)], 1u);
}

TEST_F(Following, AFileRemovedKeepsWhatWasReadAndOneThatComesBackIsRead) {
    fs::copy_file(test::kFixture, file());
    RecordFollower follower(file().string(), seen_, kQuick);
    seen_.waitFor(caughtUp);
    fs::remove(file());
    ReportSnapshot s =
        seen_.waitFor([](const ReportSnapshot& x) { return x.state == ReadState::gone; });
    EXPECT_EQ(s.records, 5u);
    append(record("nils", "1371115147883446273", "Sentiment: Negative"));
    s = seen_.waitFor([](const ReportSnapshot& x) { return x.generation == 1 && caughtUp(x); });
    EXPECT_EQ(s.records, 1u);
}

TEST_F(Following, AMissingFileIsReportedAndReadOnceItIsThere) {
    RecordFollower follower(file().string(), seen_, kQuick);
    EXPECT_EQ(seen_.waitForFailure(),
              "cannot open the record file " + file().string() + ": No such file or directory");
    append(record("nils", "1371115147883446273", "Sentiment: Negative"));
    const ReportSnapshot s = seen_.waitFor(caughtUp);
    EXPECT_EQ(s.records, 1u);
}

TEST_F(Following, AFolderIsNoRecordFile) {
    fs::create_directory(file());
    RecordFollower follower(file().string(), seen_, kQuick);
    EXPECT_EQ(seen_.waitForFailure(), file().string() + " is a folder, not a record file");
}

TEST_F(Following, WhatIsAddedWaitsForTheNextSnapshotTime) {
    fs::copy_file(test::kFixture, file());
    // Looked at often, but at most one snapshot an hour after the first reading's.
    RecordFollower follower(file().string(), seen_, FollowTiming{10ms, 1h, 10ms});
    seen_.waitFor(caughtUp);
    const std::size_t before = seen_.snapshots();
    append(record("nils", "1371115147883446273", "Sentiment: Negative"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(seen_.snapshots(), before);
}

}  // namespace
}  // namespace report
