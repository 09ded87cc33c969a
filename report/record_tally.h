// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/local_clock.h"
#include "report/report_snapshot.h"
#include "report/stored_record.h"
#include "report/time_histogram.h"
#include "report/top_counts.h"

namespace report {

inline constexpr std::size_t kTopShown = 10;

// The totals, the time chart's buckets and the top accounts and hashtags of the records added, in
// memory bounded whatever their number.
class RecordTally {
  public:
    void add(const StoredRecord& record);

    // Fills the snapshot's record figures (not its reading state).
    void fill(ReportSnapshot& snapshot) const;

  private:
    std::uint64_t records_ = 0;
    std::array<std::uint64_t, kClasses> totals_{};
    std::uint64_t timeUnknown_ = 0;
    TimeHistogram histogram_;
    TopCounts accounts_;
    TopCounts hashtags_;
    LocalClock clock_;
    std::string text_;               // the decoded text of the record being added
    std::string scratch_;            // a hashtag being folded
    std::vector<std::string> tags_;  // the hashtags of the record being added
};

}  // namespace report
