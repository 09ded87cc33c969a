// SPDX-License-Identifier: Apache-2.0
// The time a post's id carries, its ISO form, the wall clock of the time zone and the buckets of
// the time chart.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "report/local_clock.h"
#include "report/post_time.h"
#include "report/time_histogram.h"

namespace report {
namespace {

std::string iso(std::int64_t ms) {
    std::string out;
    appendIsoUtc(ms, out);
    return out;
}

struct IdTime {
    const char* id;
    const char* createdAt;  // "" for none
};

class PostTimeOfId : public testing::TestWithParam<IdTime> {};

TEST_P(PostTimeOfId, IsTheTimeItsIdCarries) {
    const std::optional<std::int64_t> ms = postTimeMs(GetParam().id);
    EXPECT_EQ(ms ? iso(*ms) : "", GetParam().createdAt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PostTimeOfId,
    testing::Values(
        // The first post there was, and the last id given before ids carried their time.
        IdTime{"20", ""}, IdTime{"29700859247", ""},
        // The first id after it: (29700859248 >> 22) ms after the service's epoch.
        IdTime{"29700859248", "2010-11-04T01:43:01.738Z"},
        IdTime{"1371113911079665671", "2021-03-14T15:00:05.123Z"},
        IdTime{"1212092628029698048", "2019-12-31T19:26:16.771Z"},
        IdTime{"18446744073709551615", "2150-03-18T09:18:05.760Z"},
        IdTime{"18446744073709551616", ""}, IdTime{"", ""}, IdTime{"12a", ""}));

TEST(IsoUtc, WritesEveryFieldWithItsZeros) {
    EXPECT_EQ(iso(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(iso(951'782'400'007), "2000-02-29T00:00:00.007Z");
    EXPECT_EQ(iso(253'402'300'799'999), "9999-12-31T23:59:59.999Z");
}

class InZone : public testing::Test {
  protected:
    static void zone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    void TearDown() override { zone("UTC"); }
};

TEST_F(InZone, TheWallClockFollowsTheZoneAcrossItsChanges) {
    zone("CET-1CEST,M3.5.0,M10.5.0/3");
    LocalClock clock;
    // 2021-03-28 00:59:59 UTC is 01:59:59 CET; a second later it is 03:00:00 CEST.
    const std::int64_t before = 1'616'893'199;
    EXPECT_EQ(clock.wallSeconds(before) - before, 3600);
    EXPECT_EQ(clock.wallSeconds(before + 1) - (before + 1), 7200);
    EXPECT_EQ(clock.wallSeconds(before - 1800) - (before - 1800), 3600);
    zone("UTC");
    LocalClock utc;
    EXPECT_EQ(utc.wallSeconds(before), before);
}

TEST_F(InZone, DayBucketsStartAtLocalMidnight) {
    zone("EST5EDT,M3.2.0,M11.1.0");
    LocalClock clock;
    TimeHistogram histogram;
    // Posts three hours apart for 150 days from 2021-01-01 12:00 UTC (07:00 in New York), across
    // the change to summer time on 14 March.
    for (std::int64_t hours = 0; hours < 150 * 24; hours += 3) {
        histogram.add(clock.wallSeconds(1'609'502'400 + hours * 3600), Sentiment::neutral);
    }
    EXPECT_EQ(histogram.widthMinutes(), 1440);
    const std::vector<TimeBucket> buckets = histogram.buckets();
    ASSERT_EQ(buckets.size(), 151u);                        // 1 January to 31 May
    EXPECT_EQ(buckets[0].startWallSeconds, 1'609'459'200);  // 2021-01-01 00:00 on the wall clock
    EXPECT_EQ(buckets[0].counts[indexOf(Sentiment::neutral)], 6u);  // 07:00 to 22:00
    EXPECT_EQ(buckets[1].counts[indexOf(Sentiment::neutral)], 8u);
    EXPECT_EQ(buckets[100].startWallSeconds, 1'609'459'200 + 100 * 86'400);
}

struct Span {
    std::int64_t minutes;  // from the first post to the last
    std::int64_t width;
    std::size_t buckets;
};

class BucketWidth : public testing::TestWithParam<Span> {};

TEST_P(BucketWidth, IsTheFinestThatFitsTheSpan) {
    // From a Monday 00:00 on the wall clock (2021-03-01), one post a minute and the last one.
    const std::int64_t start = 1'614'556'800;
    TimeHistogram histogram;
    std::uint64_t posts = 0;
    for (std::int64_t m = 0; m < GetParam().minutes; m += 1 + GetParam().minutes / 5000) {
        histogram.add(start + m * 60, m % 2 == 0 ? Sentiment::positive : Sentiment::negative);
        ++posts;
    }
    histogram.add(start + GetParam().minutes * 60 + 59, Sentiment::neutral);
    ++posts;
    EXPECT_EQ(histogram.widthMinutes(), GetParam().width);
    const std::vector<TimeBucket> buckets = histogram.buckets();
    EXPECT_EQ(buckets.size(), GetParam().buckets);
    std::uint64_t counted = 0;
    for (const TimeBucket& b : buckets) {
        counted += b.counts[0] + b.counts[1] + b.counts[2];
    }
    EXPECT_EQ(counted, posts);
    // The first bucket holds the first post, on the grid of its width.
    EXPECT_LE(buckets.front().startWallSeconds, start);
    EXPECT_GT(buckets.front().startWallSeconds + GetParam().width * 60, start);
}

INSTANTIATE_TEST_SUITE_P(Table, BucketWidth,
                         testing::Values(Span{0, 1, 1}, Span{49, 1, 50}, Span{199, 1, 200},
                                         Span{200, 5, 41}, Span{999, 5, 200}, Span{1000, 15, 67},
                                         Span{2999, 15, 200}, Span{3000, 30, 101},
                                         Span{6 * 1440, 60, 145}, Span{8 * 1440, 60, 193},
                                         Span{40 * 1440, 360, 161}, Span{80 * 1440, 720, 161},
                                         Span{150 * 1440, 1440, 151}, Span{365 * 1440, 10080, 53},
                                         Span{1500 * 1440, 2 * 10080, 108},
                                         Span{16 * 365 * 1440, 8 * 10080, 105}));

}  // namespace
}  // namespace report
