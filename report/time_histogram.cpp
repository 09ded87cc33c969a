// SPDX-License-Identifier: Apache-2.0
#include "report/time_histogram.h"

#include <algorithm>

namespace report {
namespace {

// Monday 1970-01-05 00:00, in minutes: weeks start on Mondays, and every finer width divides a
// week.
constexpr std::int64_t kOriginMinute = std::int64_t{4} * 24 * 60;
constexpr std::int64_t kWeek = std::int64_t{7} * 24 * 60;
// Wall-clock times beyond this many seconds either side of 1970 are taken as this far: ids
// carry times up to the 22nd century only.
constexpr std::int64_t kFarthest = std::int64_t{1} << 40;

constexpr std::int64_t kLadder[] = {1, 5, 15, 30, 60, 120, 360, 720, 1440, kWeek};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

std::int64_t widthAfter(std::int64_t minutes) {
    for (const std::int64_t width : kLadder) {
        if (width > minutes) {
            return width;
        }
    }
    return minutes * 2;
}

std::string widthName(std::int64_t minutes) {
    const auto named = [](std::int64_t n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (minutes % kWeek == 0) {
        return named(minutes / kWeek, "week");
    }
    if (minutes % 1440 == 0) {
        return named(minutes / 1440, "day");
    }
    if (minutes % 60 == 0) {
        return named(minutes / 60, "hour");
    }
    return named(minutes, "minute");
}

void TimeHistogram::add(std::int64_t wallSeconds, Sentiment sentiment) {
    const std::int64_t minute =
        floorDiv(std::clamp(wallSeconds, -kFarthest, kFarthest), 60) - kOriginMinute;
    for (;;) {
        const std::int64_t index = floorDiv(minute, width_);
        if (counts_.empty()) {
            first_ = index;
            counts_.resize(1);
        } else if (index < first_) {
            const std::int64_t last = first_ + static_cast<std::int64_t>(counts_.size()) - 1;
            if (last - index + 1 > kMaxBuckets) {
                coarsen();
                continue;
            }
            counts_.insert(counts_.begin(), static_cast<std::size_t>(first_ - index), {});
            first_ = index;
        } else if (index - first_ >= static_cast<std::int64_t>(counts_.size())) {
            if (index - first_ + 1 > kMaxBuckets) {
                coarsen();
                continue;
            }
            counts_.resize(static_cast<std::size_t>(index - first_ + 1));
        }
        ++counts_[static_cast<std::size_t>(index - first_)][indexOf(sentiment)];
        return;
    }
}

void TimeHistogram::coarsen() {
    const std::int64_t wider = widthAfter(width_);
    const std::int64_t factor = wider / width_;
    const std::int64_t last = first_ + static_cast<std::int64_t>(counts_.size()) - 1;
    const std::int64_t first = floorDiv(first_, factor);
    std::vector<std::array<std::uint64_t, kClasses>> merged(
        static_cast<std::size_t>(floorDiv(last, factor) - first + 1));
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        auto& into = merged[static_cast<std::size_t>(
            floorDiv(first_ + static_cast<std::int64_t>(i), factor) - first)];
        for (std::size_t c = 0; c < kClasses; ++c) {
            into[c] += counts_[i][c];
        }
    }
    counts_ = std::move(merged);
    first_ = first;
    width_ = wider;
}

std::vector<TimeBucket> TimeHistogram::buckets() const {
    std::vector<TimeBucket> out;
    out.reserve(counts_.size());
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        const std::int64_t startMinute =
            kOriginMinute + (first_ + static_cast<std::int64_t>(i)) * width_;
        out.push_back({startMinute * 60, counts_[i]});
    }
    return out;
}

}  // namespace report
