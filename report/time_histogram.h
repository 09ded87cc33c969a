// SPDX-License-Identifier: Apache-2.0
#pragma once

// Posts over time by class, in buckets of the local wall clock whose width fits the posts' span
// in at most kMaxBuckets: the memory it takes is bounded by that, whatever the number of posts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/stored_record.h"

namespace report {

inline constexpr std::int64_t kMaxBuckets = 200;

// The widths, in minutes, from the finest: 1, 5, 15 and 30 minutes, 1, 2, 6 and 12 hours, a
// day, a week, then twice the last. Each is a whole number of the one before, so buckets merge
// into the next width exactly. The width chosen is the finest at which the buckets from the
// first post's to the last post's number at most kMaxBuckets: about 50 to 200 of them, fewer
// only when the posts span less than 50 minutes or when the next width is a week.
std::int64_t widthAfter(std::int64_t minutes);

// "1 minute", "15 minutes", "6 hours", "1 day", "2 weeks".
std::string widthName(std::int64_t minutes);

struct TimeBucket {
    std::int64_t startWallSeconds = 0;  // on the local wall clock, seconds since 1970-01-01
    std::array<std::uint64_t, kClasses> counts{};
};

class TimeHistogram {
  public:
    // A post made at `wallSeconds` on the local wall clock (LocalClock).
    void add(std::int64_t wallSeconds, Sentiment sentiment);

    std::int64_t widthMinutes() const { return width_; }

    // Every bucket from the first post's to the last post's, empty ones included, in order.
    // Buckets start on whole multiples of the width from Monday 1970-01-05 00:00.
    std::vector<TimeBucket> buckets() const;

  private:
    void coarsen();

    std::int64_t width_ = 1;
    std::int64_t first_ = 0;  // the index of counts_[0], in widths from the origin
    std::vector<std::array<std::uint64_t, kClasses>> counts_;
};

}  // namespace report
